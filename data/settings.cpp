#include "data/settings.hpp"

#include <string_view>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {

Status saveSettings(const std::string& path, const SheetSettings& s) {
    const std::string_view lines[] = {
        core::settingsLine(s.scale), s.name, s.south, s.west, s.left, s.right, s.top, s.bottom};
    std::string bytes;
    long n = 0;
    for (const std::string_view line : lines) {
        ++n;
        const auto encoded = encodeCp932(line);
        if (!encoded) return Error{ErrorKind::NotEncodable, n};
        bytes += *encoded;
        bytes += "\r\n";
    }
    return detail::replaceFile(path, bytes);
}

Status loadSettings(const std::string& path, SettingsSlots& slots) {
    const auto bytes = detail::readWholeFile(path);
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
        if (++n >= loaded.slot.size()) {
            return Error{ErrorKind::TooManyLines, static_cast<long>(n), 0, "10行まで"};
        }
        loaded.slot[n] = line;
    }
    if (!core::isNumeric(loaded.slot[1])) return Error{ErrorKind::NotANumber, 1, 0, "縮尺"};
    slots = std::move(loaded);
    return {};
}

core::Scale scaleOfSlot(const SettingsSlots& slots) {
    return core::strictNumber(slots.slot[1]) == 2.5 ? core::Scale::Scale25000
                                                    : core::Scale::Scale50000;
}

}  // namespace ridgemap::data
