#include "ui/captionframe.hpp"

#include <QFontMetrics>
#include <QPainter>

namespace ridgemap::ui {
namespace {

// The caption starts this many pixels in from the frame's left edge, with a gap of kGap pixels
// cut out of the top line on either side of it.
constexpr int kCaptionLeft = 8;
constexpr int kGap = 2;

}  // namespace

CaptionFrame::CaptionFrame(const QString& caption, const QColor& captionColour, QWidget* parent)
    : QFrame(parent), caption_(caption), colour_(captionColour) {
    setAccessibleName(caption);
}

QRect CaptionFrame::captionRect() const {
    const QFontMetrics fm = fontMetrics();
    return {kCaptionLeft, 0, fm.horizontalAdvance(caption_), fm.height()};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect text = captionRect();
    const int top = text.top() + text.height() / 2;
    const int right = width() - 1;
    const int bottom = height() - 1;
    const int gapLeft = text.left() - kGap;
    const int gapRight = text.right() + kGap;

    // Etched: a shadow rectangle, and a highlight one a pixel to the right and below it.
    const auto rectangle = [&](int offset, const QColor& colour) {
        p.setPen(colour);
        const int l = offset;
        const int t = top + offset;
        const int r = right - 1 + offset;
        const int b = bottom - 1 + offset;
        p.drawLine(l, t, l, b);
        p.drawLine(l, b, r, b);
        p.drawLine(r, t, r, b);
        if (caption_.isEmpty()) {
            p.drawLine(l, t, r, t);
        } else {
            p.drawLine(l, t, gapLeft, t);
            p.drawLine(gapRight, t, r, t);
        }
    };
    rectangle(0, palette().color(QPalette::Dark));
    rectangle(1, palette().color(QPalette::Light));

    p.setPen(colour_);
    p.setFont(font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

}  // namespace ridgemap::ui
