#pragma once
// The system's own CP932 converter, which the codec in cp932.cpp is built on: glibc's iconv on
// Linux (cp932_iconv.cpp), the Win32 code page API on Windows (cp932_windows.cpp). The codec
// checks every answer by reading it back, so both systems give it the same code page.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ridgemap::data::detail {

// Whether this system has a CP932 converter at all.
[[nodiscard]] bool cp932ConverterAvailable();

// UTF-8 -> CP932, all of it or nullopt. Whether each character reads back as itself is the
// caller's to check.
[[nodiscard]] std::optional<std::string> converterEncode(std::string_view utf8);

// CP932 -> UTF-8 into out from used on, out grown where it runs short: true when all of in was
// taken, false at the first sequence that is not CP932, with in left there.
bool converterDecode(std::string_view& in, std::string& out, std::size_t& used);

}  // namespace ridgemap::data::detail
