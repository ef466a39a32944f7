#pragma once
// File access shared by the point and settings files; internal to this library.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/error.hpp"

namespace ridgemap::data::detail {

// Files are read whole; anything larger than this cannot be a data or settings file.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// The whole file, or nullopt when it cannot be opened or read (or is a folder or too large).
[[nodiscard]] std::optional<std::string> readWholeFile(const std::string& path);

// The whole file, or why not: NotFound, Permission, IsFolder, NotAFile, TooLarge (past maxBytes,
// told from the size before anything is read where the size is known) or CannotOpen.
[[nodiscard]] Result<std::string> readWholeFileOrError(const std::string& path,
                                                       std::size_t maxBytes);

// Writes bytes to a temporary file in the target's folder and renames it over the target, so
// the target holds either its old bytes or the new ones. No temporary file is left behind.
[[nodiscard]] bool replaceFile(const std::string& path, std::string_view bytes);
// The same, saying why it failed: IsFolder, NotAFile, NotFound (no such folder), Permission,
// DiskFull or WriteFailed.
[[nodiscard]] Status replaceFileOrError(const std::string& path, std::string_view bytes);

// Appends bytes in one checked write, creating a missing file. When the write fails the file
// is cut back to its old length (a file created for it is removed). When the file does not
// end in a line end, lineEnd is written first so the bytes start a line of their own.
[[nodiscard]] bool appendToFile(const std::string& path, std::string_view bytes,
                                std::string_view lineEnd);

// Cuts the next line off text: CR LF, LF and a lone CR each end a line, and a last line
// without a line end still counts. False when text is used up.
bool nextLine(std::string_view& text, std::string_view& line);

}  // namespace ridgemap::data::detail
