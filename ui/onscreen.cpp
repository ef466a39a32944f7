#include "ui/onscreen.hpp"

#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace ridgemap::ui {
namespace {

constexpr char kPlaced[] = "ridgemapPlaced";

// The window system's frame around a window. Before a window is first shown it has none yet;
// the one around the window it belongs to is the best guess of what it will get.
QMargins frameMargins(const QWidget& w) {
    const QRect inner = w.geometry();
    const QRect outer = w.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

QRect fitWithin(const QRect& frame, const QRect& available) {
    QRect out(frame.topLeft(), frame.size().boundedTo(available.size()));
    out.moveLeft(std::clamp(out.left(), available.left(), available.right() - out.width() + 1));
    out.moveTop(std::clamp(out.top(), available.top(), available.bottom() - out.height() + 1));
    return out;
}

void placeOnScreen(QWidget& window) {
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : window.screen();
    if (!screen) return;
    const bool placed = window.property(kPlaced).toBool();
    const QMargins margins = placed || !owner ? frameMargins(window) : frameMargins(*owner);
    // From pos(), which is the frame's place even while a move of a hidden window waits for the
    // window system's frame.
    QRect frame(window.pos(), window.size().grownBy(margins));
    if (!placed && owner) frame.moveCenter(owner->frameGeometry().center());
    const QRect fitted = fitWithin(frame, screen->availableGeometry());
    window.resize(fitted.marginsRemoved(margins).size());
    window.move(fitted.topLeft());  // a window's position is its frame's
    window.setProperty(kPlaced, true);
}

}  // namespace ridgemap::ui
