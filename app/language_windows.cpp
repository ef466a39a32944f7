/*
 * Compares the primary language alone, so the regional sublanguage makes no difference.
 */
#include <windows.h>

#include "app/language.hpp"

namespace ridgemap::app {

bool displayLanguageJapanese() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

}  // namespace ridgemap::app
