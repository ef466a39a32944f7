/*
 * Builds a QIcon from two compiled-in XPM images, so Qt can pick by size.
 */
#include "ui/icon.hpp"

#include <QPixmap>

#include "ui/icons/ridgemap16.xpm"
#include "ui/icons/ridgemap32.xpm"

namespace ridgemap::ui {

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(ridgemap32_xpm));
    icon.addPixmap(QPixmap(ridgemap16_xpm));
    return icon;
}

}  // namespace ridgemap::ui
