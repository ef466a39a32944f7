/*
 * Runs the point commands on the session and hands each outcome to apply(); where a command has a
 * signal, it follows apply().
 */
#include "ui/pointcommands.hpp"

#include <QApplication>

namespace ridgemap::ui {

void PointCommands::compute() {
    apply(session().compute(fieldTexts()));
}

void PointCommands::clearData() {
    apply(session().clearData());
}

void PointCommands::registerPoint() {
    apply(session().registerPoint(fieldTexts(), asker()));
    emit pointsAppended();
}

session::Outcome PointCommands::drawMap() {
    // Qt stacks override cursors, so this needs its restore below: no return may come between
    // them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session::Outcome out = session().showMap(fieldTexts());
    QApplication::restoreOverrideCursor();
    return out;
}

void PointCommands::showMap() {
    apply(drawMap());
    emit mapShown();
}

void PointCommands::identify(session::MouseButton button, double xTwips, double yTwips) {
    apply(session().identify(button, xTwips, yTwips));
}

}  // namespace ridgemap::ui
