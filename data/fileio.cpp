// What file access is the same on every system: reading a file whole, the names of temporary
// files, and lines.
#include "data/fileio.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ridgemap::data {
namespace {

constexpr std::string_view kTempMark = ".ridgemap-";
constexpr std::string_view kTempEnd = ".tmp";

std::atomic<unsigned> tempCounter{0};

}  // namespace

std::uint64_t sizeHint(const std::string& path) {
    const auto file = InputFile::open(path);
    return file ? file->size() : 0;
}

Result<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
    auto file = InputFile::open(path);
    if (!file) return file.error();
    const Error tooLarge{ErrorKind::TooLarge};
    std::string out;
    if (file->size() > 0) {
        if (file->size() > maxBytes) return tooLarge;
        out.reserve(static_cast<std::size_t>(file->size()) + 65536);  // room for the end's read
    }
    // The size is only a hint: a file may grow while it is read.
    std::size_t used = 0;
    while (true) {
        if (out.size() - used < 65536) out.resize(used + 65536);
        const auto n = file->read(out.data() + used, out.size() - used);
        if (!n) return n.error();
        if (*n == 0) break;
        used += *n;
        if (used > maxBytes) return tooLarge;
    }
    out.resize(used);
    return out;
}

Status replaceFile(const std::string& path, std::string_view bytes) {
    auto file = AtomicFile::create(path);
    if (!file) return file.error();
    if (const Status s = file->write(bytes); !s) return s;
    return file->commit();
}

Result<bool> createNewFile(const std::string& path, std::string_view bytes) {
    auto file = AtomicFile::create(path);
    if (!file) return file.error();
    if (const Status s = file->write(bytes); !s) return s.error();
    return file->commitNew();
}

bool isTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kTempEnd)) return false;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    // What follows the mark: the writer's process number, a dash and its counter.
    const std::string_view ids =
        name.substr(mark + kTempMark.size(), name.size() - mark - kTempMark.size() - 4);
    const std::size_t dash = ids.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == ids.size()) return false;
    return std::all_of(ids.begin(), ids.end(),
                       [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

namespace detail {

// Dots become underscores so the name holds no ".MND" or ".DAT" and no program takes it for a
// data file; the base is cut short enough that a long target name still leaves room for the rest.
std::string temporaryPrefix(std::string_view base) {
    std::string name(base.substr(0, 200));
    std::replace(name.begin(), name.end(), '.', '_');
    return "." + name + std::string(kTempMark);
}

std::string temporarySuffix(unsigned long process) {
    return std::to_string(process) + "-" + std::to_string(tempCounter++) + std::string(kTempEnd);
}

bool nextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    // This runs over every byte of a data file: two memchr searches instead of find_first_of,
    // which looks each character up in the set. The window keeps a file with only the other
    // line end from being searched to its end again at every line.
    constexpr std::size_t kWindow = 512;
    std::size_t end = 0;
    while (end < text.size()) {
        const char* window = text.data() + end;
        const std::size_t size = std::min(kWindow, text.size() - end);
        const auto* lf = static_cast<const char*>(std::memchr(window, '\n', size));
        const std::size_t span = lf ? static_cast<std::size_t>(lf - window) : size;
        const auto* cr = static_cast<const char*>(std::memchr(window, '\r', span));
        end += cr ? static_cast<std::size_t>(cr - window) : span;
        if (cr || lf) break;
    }
    if (end == text.size()) {
        line = text;
        text = {};
        return true;
    }
    line = text.substr(0, end);
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
    return true;
}

}  // namespace detail
}  // namespace ridgemap::data
