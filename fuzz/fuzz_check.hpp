#pragma once
// What the harnesses share. A broken property aborts, so libFuzzer keeps the input as a finding
// and the message says which property it was.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace ridgemap::fuzz {

[[noreturn]] inline void propertyFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_REQUIRE(cond) \
    ((cond) ? void(0) : ::ridgemap::fuzz::propertyFailed(#cond, __FILE__, __LINE__))

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The lines of a file's raw bytes: CR LF, LF and a lone CR each end one, and a last line without
// an end counts. Taken from the bytes, not the decoded text, so a decoder that ate or made a
// line end shows up as a different count.
inline std::vector<std::string_view> rawLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

}  // namespace ridgemap::fuzz
