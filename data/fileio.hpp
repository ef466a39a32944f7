#pragma once
// File access shared by the point and settings files; internal to this library.
#include <cstddef>
#include <string>
#include <string_view>

#include "data/error.hpp"

namespace ridgemap::data::detail {

// Files are read whole; anything larger than this cannot be a data or settings file.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// The whole file, or why it cannot be had: it cannot be opened or read, is a folder, or is
// larger than kMaxFileBytes.
[[nodiscard]] Result<std::string> readWholeFile(const std::string& path,
                                                std::size_t maxBytes = kMaxFileBytes);

// Writes bytes to a temporary file in the target's folder and renames it over the target, so
// the target holds either its old bytes or the new ones. No temporary file is left behind. An
// existing target the user may not write is refused (Permission) and keeps its bytes; one that
// is replaced keeps its permissions, and its owner and group where the user may give them.
[[nodiscard]] Status replaceFile(const std::string& path, std::string_view bytes);

// Appends bytes in one checked write, creating a missing file. When the write fails the file
// is cut back to its old length (a file created for it is removed). When the file does not
// end in a line end, lineEnd is written first so the bytes start a line of their own.
[[nodiscard]] Status appendToFile(const std::string& path, std::string_view bytes,
                                  std::string_view lineEnd);

// Cuts the next line off text: CR LF, LF and a lone CR each end a line, and a last line
// without a line end still counts. False when text is used up.
bool nextLine(std::string_view& text, std::string_view& line);

}  // namespace ridgemap::data::detail
