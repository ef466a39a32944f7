#pragma once
#include <QIcon>

namespace ridgemap::ui {

// The program's icon: a summit with its survey marker, 32 x 32 and 16 x 16 in 16 colours.
[[nodiscard]] QIcon programIcon();

}  // namespace ridgemap::ui
