// The window module on Windows: a desktop is always there.
#include "app/window.hpp"

namespace ridgemap::app {

std::string noDisplay() {
    return {};
}

}  // namespace ridgemap::app
