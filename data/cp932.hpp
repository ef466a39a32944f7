#pragma once
// The Windows Japanese code page the point and settings files are written in. Texts outside
// this library are UTF-8; bytes in CP932 exist only here.
#include <optional>
#include <string>
#include <string_view>

namespace ridgemap::data {

// UTF-8 -> CP932 bytes. nullopt when the text holds a character CP932 cannot hold (or is not
// valid UTF-8): nothing is ever replaced by a substitute.
[[nodiscard]] std::optional<std::string> encodeCp932(std::string_view utf8);
// The same appended to out, for a caller that joins many texts: false, and out as it was, when
// encodeCp932 would give nullopt.
[[nodiscard]] bool appendCp932(std::string& out, std::string_view utf8);

// CP932 bytes -> UTF-8. Never fails: a byte sequence that is not CP932 becomes U+FFFD, so a
// damaged file still reads.
[[nodiscard]] std::string decodeCp932(std::string_view bytes);

// Input methods on Linux type some characters of the code page in their JIS forms (〜 U+301C,
// − U+2212, ‖, —, ¢, £, ¬), which the Windows code page holds under other code points: written as
// typed they would read back as something else. This gives the forms the file gives back
// (～ U+FF5E, －, ∥, ―, ￠, ￡, ￢); everything else is left as it is.
[[nodiscard]] std::string foldJisForms(std::string_view utf8);

}  // namespace ridgemap::data
