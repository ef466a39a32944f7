#pragma once
// The program's own windows beside the main one open within the screen's available area, frame
// and all: a window reaching below the screen hides its status line and its last rows, and the
// user cannot reach its title bar to move it.
#include <QRect>

class QWidget;

namespace ridgemap::ui {

// Where a window's frame goes: no larger than the available area, moved as little as it must to
// lie within it.
[[nodiscard]] QRect fitWithin(const QRect& frame, const QRect& available);

// Before a window is shown: the first time centred over the window it belongs to, later where the
// user left it; either way within the available area of the screen that window is on.
void placeOnScreen(QWidget& window);

}  // namespace ridgemap::ui
