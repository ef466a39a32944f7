// A record laid out for the file reads back as it was typed. The input is the seven fields, one
// per line (the comment takes the rest, line breaks and all), in UTF-8 as the window holds them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "data/pointtable.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

data::Record recordOf(std::string_view in) {
    std::array<std::string, 7> f;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::size_t end = i + 1 < f.size() ? in.find('\n') : std::string_view::npos;
        f[i] = in.substr(0, end);
        in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    }
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

// Where each field's bytes start in the line (0-based).
constexpr std::array<std::size_t, 7> kColumns{0, 18, 26, 35, 43, 59, 61};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const data::Record record = recordOf(fuzz::asText(data, size));
    const data::Layout layout = data::layoutRecord(record);
    if (layout.problem) {
        FUZZ_REQUIRE(layout.bytes.empty());
        return 0;
    }

    // One line, every field at its byte column.
    const std::string& line = layout.bytes;
    FUZZ_REQUIRE(line.size() >= kColumns.back() + 2);
    FUZZ_REQUIRE(line.find_first_of("\r\n") == line.size() - 2);
    FUZZ_REQUIRE(line.compare(line.size() - 2, 2, "\r\n") == 0);
    const std::array<const std::string*, 7> fields{
        &record.name,  &record.latitude,  &record.longitude, &record.elevation,
        &record.index, &record.attribute, &record.comment};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto bytes = data::encodeCp932(*fields[i]);
        FUZZ_REQUIRE(bytes.has_value());
        FUZZ_REQUIRE(line.compare(kColumns[i], bytes->size(), *bytes) == 0);
        // The name and the three numbers keep a blank before the next field.
        if (i < 4) FUZZ_REQUIRE(kColumns[i] + bytes->size() < kColumns[i + 1]);
    }

    // The document's fields of the line are the record's own, up to blanks the layout could not
    // keep, so laying them out again gives the line back byte for byte.
    const std::string_view bare = std::string_view(line).substr(0, line.size() - 2);
    const data::Record back = data::recordFields(bare);
    FUZZ_REQUIRE(data::layoutRecord(back).bytes == line);
    FUZZ_REQUIRE(back.name == record.name && back.comment == record.comment);

    // The window lets only numeric texts into these three fields; lines the reader skips by
    // their look are no test of the round trip.
    if (!core::isNumeric(record.latitude) || !core::isNumeric(record.longitude) ||
        !core::isNumeric(record.elevation)) {
        return 0;
    }
    if (line.find("-1") != std::string::npos || line.front() == ';' || line.front() == '[') {
        return 0;
    }

    static data::PointTable table;
    table.reset();
    const data::ReadReport r = data::readPointsFromBytes("MeshSize=-1\r\n" + line, table);
    FUZZ_REQUIRE(r.ok && r.linesRead == 2 && r.count == 3);
    const data::Entry& e = table.entry(2);
    FUZZ_REQUIRE(e.name == record.name + " ");
    FUZZ_REQUIRE(e.latitude == core::val(record.latitude));
    FUZZ_REQUIRE(e.longitude == core::val(record.longitude));
    FUZZ_REQUIRE(e.elevation == core::plainNumber(core::val(record.elevation)));
    return 0;
}
