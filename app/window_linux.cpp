// The window module on Linux: a display is named by the environment.
#include <cstdlib>

#include "app/window.hpp"

namespace ridgemap::app {

std::string noDisplay() {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        return "is not set";
    }
    return {};
}

}  // namespace ridgemap::app
