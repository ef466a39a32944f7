#pragma once
// What the harnesses share. A broken property aborts, so libFuzzer keeps the input as a finding
// and the message says which property it was.
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // The first CR and the first LF from where the line starts, each found once and found again
    // only when passed: this runs for every input of the reader's harnesses.
    std::vector<std::string_view> lines;
    const char* const end = bytes.data() + bytes.size();
    auto next = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* begin = bytes.data();
    const char* cr = next(begin, '\r');
    const char* lf = next(begin, '\n');
    while (begin < end) {
        if (cr < begin) cr = next(begin, '\r');
        if (lf < begin) lf = next(begin, '\n');
        const char* stop = cr < lf ? cr : lf;
        lines.emplace_back(begin, static_cast<std::size_t>(stop - begin));
        if (stop == end) break;
        begin = stop + (stop == cr && stop + 1 == lf ? 2 : 1);
    }
    return lines;
}

}  // namespace ridgemap::fuzz
