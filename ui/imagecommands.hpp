#pragma once
// The image commands: the sheet canvas saved as a bitmap, and cleared. The picture is the
// window's own; the session only chooses the file and asks before one is replaced.
#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class ImageCommands final : public CommandGroup {
    Q_OBJECT
  public:
    using CommandGroup::CommandGroup;

    void saveImage();
    void clearImage();
};

}  // namespace ridgemap::ui
