/*
 * Saves the canvas picture to a bitmap file the user chooses, or clears it.
 */
#include "ui/imagecommands.hpp"

#include "ui/canvas.hpp"
#include "ui/prompts.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {

void ImageCommands::saveImage() {
    const auto path = session().chooseFile(session::Dialog::Image, true, asker());
    if (!path) {
        showMessage(prompts(), session::msg::kCannotSaveImage);
        return;
    }
    // Declining the overwrite ends quietly, unlike a missing path, which is reported as a failed
    // save.
    if (!session::Session::mayReplace(*path, session::msg::kOverwriteImage, asker())) return;
    if (!controls().canvas()->saveBitmap(fromNativePath(*path)))
        showMessage(prompts(), session::msg::kCannotSaveImage);
}

void ImageCommands::clearImage() {
    controls().canvas()->clear();
}

}  // namespace ridgemap::ui
