#include "ui/canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace ridgemap::ui {

QColor paletteColour(int number) {
    static const QColor colours[16] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    return colours[number & 15];
}

int twipsToPixels(double twips) {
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

void SheetCanvas::drawGrid(const QString& westText) {
    clear();
    for (int y = 800; y <= 3200; y += 800) line(0, y, kDrawWidthTwips, y, kColourGrid);
    // A west edge like 136.3730 lies 30 seconds past a minute: the first whole minute is 400
    // twips in.
    const int first = westText.size() >= 7 && westText.at(6) == u'3' ? 400 : 800;
    for (int i = 0; i < 7; ++i) {
        const int x = first + 800 * i;
        line(x, 0, x, kDrawHeightTwips, kColourGrid);
    }
    update();
}

void SheetCanvas::drawMarker(double xTwips, double yTwips, int colour) {
    QPainter p(&picture_);
    p.setPen(QPen(paletteColour(colour), 1));
    p.setBrush(Qt::NoBrush);
    const int r = 30 / kTwipsPerPixel;
    p.drawEllipse(QPoint(twipsToPixels(xTwips), twipsToPixels(yTwips)), r, r);
    update();
}

bool SheetCanvas::saveBitmap(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!picture_.convertToFormat(QImage::Format_RGB888).save(&file, "BMP")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void SheetCanvas::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), picture_);
}

void SheetCanvas::mousePressEvent(QMouseEvent* event) {
    int button = 0;
    switch (event->button()) {
        case Qt::LeftButton:
            button = 1;
            break;
        case Qt::RightButton:
            button = 2;
            break;
        case Qt::MiddleButton:
            button = 4;
            break;
        default:
            break;
    }
    const QPointF at = event->position() - QPointF(contentsRect().topLeft());
    emit mouseDown(button, event->modifiers(), at.x() * kTwipsPerPixel, at.y() * kTwipsPerPixel);
    QFrame::mousePressEvent(event);
}

}  // namespace ridgemap::ui
