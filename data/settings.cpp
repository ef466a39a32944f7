/*
 * Turns a sheet's settings into CP932 lines on disk and back, with an optional scan in two extra
 * lines. Saving encodes the whole text in memory before the single replaceFile call, and loading
 * fills and checks a copy of the slots before it replaces the caller's. The scan's path and
 * corners each have a writer and a reader here, which must change together.
 */
#include "data/settings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

constexpr std::string_view kFileUrl = "file://";

// Tests ASCII ranges directly, so bytes from 0x80 up are escaped whatever the locale. '%' must
// stay out of this set: written as %25, it cannot be mistaken for an escape by pathOfScanLine.
bool unescaped(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// A line break would end the line early; "file:" would make the path read as a URL.
bool standsAsItIs(std::string_view path) {
    if (path.find_first_of("\r\n") != std::string_view::npos || path.starts_with("file:")) {
        return false;
    }
    // The round trip also turns down a text that encodes but decodes to something else, which
    // would reopen as another path.
    const auto encoded = encodeCp932(path);
    return encoded && decodeCp932(*encoded) == path;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string scanPathLine(std::string_view path) {
    if (standsAsItIs(path)) return std::string(path);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line(kFileUrl);
    for (const char c : path) {
        // Unsigned, because a negative char shifted right would index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (unescaped(byte)) {
            line += c;
        } else {
            line += '%';
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        }
    }
    return line;
}

std::string pathOfScanLine(std::string_view line) {
    if (!line.starts_with(kFileUrl)) return std::string(line);
    std::string path;
    for (std::size_t i = kFileUrl.size(); i < line.size(); ++i) {
        if (line[i] != '%') {
            path += line[i];
            continue;
        }
        // An escape needs two more characters, so i + 2 must still be an index into the line. The
        // second digit is read only when the first was valid, which keeps both reads in range.
        const int high = i + 2 < line.size() ? hexDigit(line[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(line[i + 2]) : -1;
        if (low < 0) return std::string(line);
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::string frameLine(const std::optional<core::FrameCorners>& frame) {
    if (!frame) return {};
    const core::ImagePoint corners[] = {frame->topLeft, frame->topRight, frame->bottomLeft,
                                        frame->bottomRight};
    std::string line;
    for (const core::ImagePoint& c : corners) {
        if (!line.empty()) line += ' ';
        line += core::plainNumber(c.x) + ' ' + core::plainNumber(c.y);
    }
    return line;
}

std::optional<core::FrameCorners> frameOfLine(std::string_view line) {
    std::array<double, 8> n{};
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        const auto number = core::strictNumber(line.substr(at, end - at));
        // count is tested before the store below, so a ninth number ends the reading instead of
        // writing past the array.
        if (count == n.size() || !number || !std::isfinite(*number)) return std::nullopt;
        n[count++] = *number;
        at = end;
    }
    if (count != n.size()) return std::nullopt;
    return core::FrameCorners{{n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]}, {n[6], n[7]}};
}

Status saveSettings(const std::string& path, const SheetSettings& s) {
    std::vector<std::string_view> lines = {
        core::settingsLine(s.scale), s.name, s.south, s.west, s.left, s.right, s.top, s.bottom};
    // Declared outside the if, since lines holds views into both strings until the loop below has
    // run.
    std::string pathLine;
    std::string cornersLine;
    if (s.scan) {
        pathLine = scanPathLine(s.scan->path);
        cornersLine = frameLine(s.scan->frame);
        lines.push_back(pathLine);
        // Pushed even when empty: a scan without a frame still writes a tenth line, in which
        // frameOfLine finds no numbers.
        lines.push_back(cornersLine);
    }
    std::string bytes;
    long n = 0;
    for (const std::string_view line : lines) {
        ++n;
        const auto encoded = encodeCp932(line);
        if (!encoded) return Error{ErrorKind::NotEncodable, n};
        bytes += *encoded;
        bytes += "\r\n";
    }
    return replaceFile(path, bytes);
}

Status loadSettings(const std::string& path, SettingsSlots& slots) {
    const auto bytes = readWholeFile(path);
    if (!bytes) return bytes.error();
    return loadSettingsFromBytes(*bytes, slots);
}

Status loadSettingsFromBytes(std::string_view bytes, SettingsSlots& slots) {
    const std::string text = decodeCp932(bytes);
    // Loaded into a copy, so a failure leaves the caller's slots as they were.
    SettingsSlots loaded = slots;
    std::string_view rest = text;
    std::string_view line;
    std::size_t n = 0;
    while (detail::nextLine(rest, line)) {
        // n is raised before the store, so the first line lands in slot 1; at the eleventh, n
        // equals the array's size of 11 and the load stops.
        if (++n >= loaded.slot.size()) {
            return Error{ErrorKind::TooManyLines, static_cast<long>(n), 0, "10行まで"};
        }
        loaded.slot[n] = line;
    }
    loaded.lines = n;
    if (!core::isNumeric(loaded.slot[1])) return Error{ErrorKind::NotANumber, 1, 0, "縮尺"};
    slots = std::move(loaded);
    return {};
}

core::Scale scaleOfSlot(const SettingsSlots& slots) {
    // A slot that does not parse gives nullopt, which compares unequal to 2.5 and so falls to
    // 1:50,000.
    return core::strictNumber(slots.slot[1]) == 2.5 ? core::Scale::Scale25000
                                                    : core::Scale::Scale50000;
}

std::optional<SheetScan> scanOfSlots(const SettingsSlots& slots) {
    if (slots.lines < 9) return std::nullopt;
    SheetScan scan{pathOfScanLine(slots.slot[9]), std::nullopt};
    if (scan.path.empty()) return std::nullopt;
    if (slots.lines >= 10) scan.frame = frameOfLine(slots.slot[10]);
    return scan;
}

}  // namespace ridgemap::data
