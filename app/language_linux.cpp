/*
 * A constant answer, so callers need no platform check of their own.
 */
#include "app/language.hpp"

namespace ridgemap::app {

bool displayLanguageJapanese() {
    return false;
}

}  // namespace ridgemap::app
