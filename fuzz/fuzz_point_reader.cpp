// The data-file reader on arbitrary bytes: the report agrees with the lines of the bytes, and
// entry k holds line k's point or nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "data/pointtable.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

// The reader passes over comments, section heads and anything holding "-1". The bytes decide
// it alone, since none of these characters can be the second byte of a double-byte one.
bool skipped(std::string_view line) {
    return (!line.empty() && (line.front() == ';' || line.front() == '[')) ||
           line.find("-1") != std::string_view::npos;
}

// A record line's name (to its first blank, which it keeps) and then three words, each read past
// the blanks before it and up to and including the blank after it: latitude, longitude and
// elevation. Without the blank after the longitude the line has too few blanks to be taken
// apart; without one after the elevation there is none. Cut from the bytes, before decoding.
std::optional<std::array<std::string_view, 4>> fields(std::string_view line) {
    std::array<std::string_view, 4> f;
    std::size_t at = line.find(' ');
    if (at == std::string_view::npos) return std::nullopt;
    f[0] = line.substr(0, at + 1);
    for (std::size_t i = 1; i < f.size(); ++i) {
        const std::size_t begin = std::min(line.size(), line.find_first_not_of(' ', at));
        at = line.find(' ', begin);
        if (at == std::string_view::npos) {
            if (i < 3) return std::nullopt;
            break;
        }
        f[i] = line.substr(begin, at + 1 - begin);
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    static data::PointTable table;  // 3000 entries: a new one for every input costs more
    table.reset();
    const data::ReadReport r = data::readPointsFromBytes(bytes, table);

    const auto lines = fuzz::rawLines(bytes);
    const long lineCount = static_cast<long>(lines.size());
    if (r.ok) {
        FUZZ_REQUIRE(r.failedLine == 0);
        FUZZ_REQUIRE(r.linesRead == lineCount);
        FUZZ_REQUIRE(r.count == (r.linesRead == 0 ? 0 : r.linesRead + 1));
    } else {
        FUZZ_REQUIRE(r.failedLine >= 1 && r.failedLine <= lineCount);
        FUZZ_REQUIRE(r.linesRead == r.failedLine - 1);
        FUZZ_REQUIRE(r.count == 0);
        const std::string_view failed = lines[static_cast<std::size_t>(r.failedLine - 1)];
        FUZZ_REQUIRE(!skipped(failed));
        FUZZ_REQUIRE(r.failedLine > data::kTableSize || !fields(failed));
    }

    // Each stored entry against its line's fields cut from the bytes and decoded on their own,
    // all in one go: a line end keeps them apart, since decoding keeps line ends, and a decoder
    // without shift states gives the same characters as for the whole file.
    std::string fieldBytes;
    std::vector<long> stored;
    auto checkEntry = [&](long k) {
        const data::Entry& e = table.entry(k);
        const bool holdsPoint =
            k <= r.linesRead && !skipped(lines[static_cast<std::size_t>(k - 1)]);
        if (!holdsPoint) {
            FUZZ_REQUIRE(e.name.empty());
            FUZZ_REQUIRE(e.latitude == 0 && e.longitude == 0 && e.elevation == "0");
            return;
        }
        const auto f = fields(lines[static_cast<std::size_t>(k - 1)]);
        FUZZ_REQUIRE(f.has_value());
        FUZZ_REQUIRE(!e.name.empty() && e.name.find(' ') == e.name.size() - 1);
        for (const std::string_view field : *f) {
            fieldBytes.append(field);
            fieldBytes.push_back('\n');
        }
        stored.push_back(k);
    };
    // Entries past the first one after the last line are only sampled: looking at all 3000 for
    // every input would take most of the run.
    const long last = std::min<long>(data::kTableSize, lineCount + 1);
    for (long k = 1; k <= last; ++k) checkEntry(k);
    if (last < data::kTableSize) checkEntry(data::kTableSize);

    const std::string decoded = data::decodeCp932(fieldBytes);
    const auto texts = fuzz::rawLines(decoded);
    FUZZ_REQUIRE(texts.size() == 4 * stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const data::Entry& e = table.entry(stored[i]);
        FUZZ_REQUIRE(e.name == texts[4 * i]);
        FUZZ_REQUIRE(e.latitude == core::val(texts[4 * i + 1]));
        FUZZ_REQUIRE(e.longitude == core::val(texts[4 * i + 2]));
        FUZZ_REQUIRE(e.elevation == core::plainNumber(core::val(texts[4 * i + 3])));
    }
    return 0;
}
