#pragma once
// The system's own word on the user's language, where the environment names no locale: one
// source per system (language_linux.cpp, language_windows.cpp).

namespace ridgemap::app {

// Whether the system's display language is Japanese: on Windows the user's display language
// (no LANG is set there); Linux says it through the environment alone, so never here.
[[nodiscard]] bool displayLanguageJapanese();

}  // namespace ridgemap::app
