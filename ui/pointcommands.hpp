#pragma once
// The point commands: compute a position from the distances, clear the point's fields, register
// the point in the data file, show the sheet with the file's points, and identify the point
// clicked on the sheet.
#include "session/session.hpp"
#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class PointCommands final : public CommandGroup {
    Q_OBJECT
  public:
    using CommandGroup::CommandGroup;

    void compute();
    void clearData();
    void registerPoint();
    void showMap();
    void identify(session::MouseButton button, double xTwips, double yTwips);
    // Show map's work under the busy cursor, its outcome not yet applied: new and open redraw
    // the sheet with it too.
    [[nodiscard]] session::Outcome drawMap();

  signals:
    // After register ran, whatever it did to the data file.
    void pointsAppended();
    void mapShown();
};

}  // namespace ridgemap::ui
