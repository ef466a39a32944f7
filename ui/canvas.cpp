/*
 * Keeps the sheet as a 401 x 267-pixel image that the drawing calls change and paintEvent copies
 * to the widget, so the drawing survives repaints. Places come in as twips and are rounded to
 * whole pixels; a mouse press goes the other way and leaves as a signal in twips. Selection rings
 * are held as a separate list and painted over the image, which keeps them out of picture() and
 * saveBitmap. drawGrid wipes the image, so markers have to be drawn after it.
 */
#include "ui/canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ridgemap::ui {

QColor paletteColour(int number) {
    static const QColor colours[16] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    // The mask keeps the index in the table for every int: 16 gives entry 0, and -1 gives entry
    // 15.
    return colours[number & 15];
}

int twipsToPixels(double twips) {
    // Rounds to the nearest pixel, halves away from zero: 3000 twips give 200, 22 give 1 and 23
    // give 2.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

SheetCanvas::SheetCanvas(QWidget* parent)
    : QFrame(parent),
      picture_(kDrawWidthTwips / kTwipsPerPixel, kDrawHeightTwips / kTwipsPerPixel,
               QImage::Format_RGB32) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::TabFocus);  // a click on the sheet leaves the typing where it was
    picture_.fill(Qt::white);
}

void SheetCanvas::clear() {
    picture_.fill(Qt::white);
    update();
}

void SheetCanvas::line(double x1, double y1, double x2, double y2, int colour) {
    QPainter p(&picture_);
    p.setPen(QPen(paletteColour(colour), 1));
    p.drawLine(twipsToPixels(x1), twipsToPixels(y1), twipsToPixels(x2), twipsToPixels(y2));
}

void SheetCanvas::drawGrid(int firstVerticalTwips) {
    clear();
    for (int y = 800; y <= 3200; y += 800) line(0, y, kDrawWidthTwips, y, session::kColourGrid);
    // With the first line at 400 the seven stand at 400, 1200 and so on up to 5200; the painter
    // clips a line that falls outside the picture.
    for (int i = 0; i < 7; ++i) {
        const int x = firstVerticalTwips + 800 * i;
        line(x, 0, x, kDrawHeightTwips, session::kColourGrid);
    }
    update();
}

namespace {

// The pixels of a marker's ring, as offsets from its centre. The painter draws the ring once
// here; a painter per marker cost more than reading the whole data file, and a ring drawn at
// whole pixels is the same ring wherever it stands.
const std::vector<QPoint>& markerRing() {
    static const std::vector<QPoint> ring = [] {
        // 30 twips make a radius of 2 pixels, so the centre is at 4 and the scratch image is 9 x
        // 9, with a margin round the ring.
        const int r = 30 / kTwipsPerPixel;
        const int centre = r + 2;
        QImage scratch(2 * centre + 1, 2 * centre + 1, QImage::Format_RGB32);
        scratch.fill(Qt::white);
        {
            QPainter p(&scratch);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(centre, centre), r, r);
        }
        std::vector<QPoint> offsets;
        for (int y = 0; y < scratch.height(); ++y) {
            for (int x = 0; x < scratch.width(); ++x) {
                if (scratch.pixel(x, y) != QColor(Qt::white).rgb()) {
                    offsets.emplace_back(x - centre, y - centre);
                }
            }
        }
        return offsets;
    }();
    return ring;
}

// Rings go straight into the pixels: setPixel would check and detach the picture for each one.
class RingStamp {
  public:
    // bits() detaches the picture once, here, and the pointer holds only while the picture is
    // neither copied nor replaced, so a stamp must stay a short-lived local. Writing whole QRgb
    // values relies on the 32-bit format.
    RingStamp(QImage& picture, int colour)
        : bits_(reinterpret_cast<QRgb*>(picture.bits())),
          stride_(picture.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
          width_(picture.width()),
          height_(picture.height()),
          rgb_(paletteColour(colour).rgb()),
          ring_(markerRing()) {
        for (const QPoint& offset : ring_) {
            reach_ = std::max({reach_, std::abs(offset.x()), std::abs(offset.y())});
        }
    }

    void at(double xTwips, double yTwips) const {
        const int cx = twipsToPixels(xTwips);
        const int cy = twipsToPixels(yTwips);
        // With a reach of 2 and a width of 401, centres from x = 2 to 398 skip the test for each
        // pixel.
        const bool inside =
            cx >= reach_ && cy >= reach_ && cx < width_ - reach_ && cy < height_ - reach_;
        for (const QPoint& offset : ring_) {
            const int x = cx + offset.x();
            const int y = cy + offset.y();
            // Clipped at the edges as the painter clips; most rings need no clipping at all.
            if (!inside && (x < 0 || y < 0 || x >= width_ || y >= height_)) continue;
            bits_[y * stride_ + x] = rgb_;
        }
    }

  private:
    QRgb* bits_;
    qsizetype stride_;
    int width_;
    int height_;
    QRgb rgb_;
    const std::vector<QPoint>& ring_;
    int reach_ = 0;
};

}  // namespace

void SheetCanvas::drawMarker(double xTwips, double yTwips, int colour) {
    RingStamp(picture_, colour).at(xTwips, yTwips);
    update();
}

void SheetCanvas::drawMarkers(const std::vector<session::Point>& placesTwips, int colour) {
    // One stamp serves the whole list, so the pixel pointer and the reach are worked out once.
    const RingStamp stamp(picture_, colour);
    for (const session::Point& at : placesTwips) stamp.at(at.x, at.y);
    update();
}

bool SheetCanvas::saveBitmap(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!picture_.convertToFormat(QImage::Format_RGB888).save(&file, "BMP")) {
        file.cancelWriting();
        return false;
    }
    // The target is replaced only here, and a write error that shows up late still returns false.
    return file.commit();
}

void SheetCanvas::setSelectionMarks(const std::vector<session::Point>& placesTwips) {
    // Going from no marks to no marks needs no repaint.
    if (placesTwips.empty() && marks_.empty()) return;
    marks_ = placesTwips;
    update();
}

// The order matters: frame, picture, then rings, clipped so that one near the edge does not cover
// the frame.
void SheetCanvas::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QPoint origin = contentsRect().topLeft();
    p.drawImage(origin, picture_);
    if (marks_.empty()) return;
    // Twice the size of a point's own ring and twice as thick, so the ring shows round it.
    p.setClipRect(contentsRect());
    p.setPen(QPen(paletteColour(kColourSelected), 2));
    p.setBrush(Qt::NoBrush);
    const int r = twipsToPixels(60);
    for (const session::Point& at : marks_) {
        p.drawEllipse(origin + QPoint(twipsToPixels(at.x), twipsToPixels(at.y)), r, r);
    }
}

void SheetCanvas::mousePressEvent(QMouseEvent* event) {
    using session::MouseButton;
    MouseButton button = MouseButton::None;
    switch (event->button()) {
        case Qt::LeftButton:
            button = MouseButton::Left;
            break;
        case Qt::RightButton:
            button = MouseButton::Right;
            break;
        case Qt::MiddleButton:
            button = MouseButton::Middle;
            break;
        default:
            break;
    }
    // Measured from inside the frame, as the picture is drawn: with a 2-pixel frame, a press at
    // widget x = 202 gives 200 pixels, or 3000 twips. A press on the frame itself can give
    // negative values, which are passed on unclamped.
    const QPointF at = event->position() - QPointF(contentsRect().topLeft());
    emit mouseDown(button, event->modifiers(), at.x() * kTwipsPerPixel, at.y() * kTwipsPerPixel);
    QFrame::mousePressEvent(event);
}

}  // namespace ridgemap::ui
