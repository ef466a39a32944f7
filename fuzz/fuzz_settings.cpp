// The settings loader on arbitrary bytes: a failed load changes nothing, a good one fills the
// slots from the lines and leaves a number in slot 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/settings.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

// Slots as an earlier load left them: once a good sheet, once never loaded. A file too short
// to reach slot 1 behaves differently after each.
data::SettingsSlots earlierSheet() {
    data::SettingsSlots s;
    s.slot = {"",      " 2.5 ", "白山",  "36.0730", "136.3730", "370.2",
              "370.4", "450.3", "450.0", "x",       "y"};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const auto lines = fuzz::rawLines(bytes);
    const std::size_t n = lines.size();

    for (const data::SettingsSlots& before : {earlierSheet(), data::SettingsSlots{}}) {
        data::SettingsSlots slots = before;
        const data::Status status = data::loadSettingsFromBytes(bytes, slots);
        using data::ErrorKind;
        FUZZ_REQUIRE(status || status.error().kind == ErrorKind::TooManyLines ||
                     status.error().kind == ErrorKind::NotANumber);
        FUZZ_REQUIRE((!status && status.error().kind == ErrorKind::TooManyLines) == (n > 10));
        if (!status) {
            FUZZ_REQUIRE(slots.slot == before.slot);
            if (status.error().kind == ErrorKind::NotANumber) {
                FUZZ_REQUIRE(
                    !core::isNumeric(n >= 1 ? data::decodeCp932(lines[0]) : before.slot[1]));
            }
            continue;
        }
        FUZZ_REQUIRE(core::isNumeric(slots.slot[1]));
        FUZZ_REQUIRE(slots.slot[0].empty());
        for (std::size_t k = 1; k < slots.slot.size(); ++k) {
            FUZZ_REQUIRE(slots.slot[k] ==
                         (k <= n ? data::decodeCp932(lines[k - 1]) : before.slot[k]));
        }
        // What the window then does with the slots: it never fails on them.
        static_cast<void>(data::scaleOfSlot(slots));
        static_cast<void>(core::formatText(slots.slot[3], core::kLatitudePattern));
        static_cast<void>(core::formatText(slots.slot[4], core::kLongitudePattern));
        for (std::size_t k = 5; k <= 8; ++k) {
            static_cast<void>(core::formatText(slots.slot[k], core::kSidePattern));
        }
        // The sheet's scan is the file's own, and lines 9 and 10 written for it again, in the
        // code page, read back as the same scan.
        const auto scan = data::scanOfSlots(slots);
        FUZZ_REQUIRE(!scan || (n >= 9 && !scan->path.empty()));
        if (scan) {
            const std::string pathLine = data::scanPathLine(scan->path);
            FUZZ_REQUIRE(data::encodeCp932(pathLine).has_value());
            FUZZ_REQUIRE(data::pathOfScanLine(pathLine) == scan->path);
            FUZZ_REQUIRE(data::frameOfLine(data::frameLine(scan->frame)) == scan->frame);
        }
    }
    return 0;
}
