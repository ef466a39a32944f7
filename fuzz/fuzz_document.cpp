// Any bytes as a document of lines: written back unchanged they are the same bytes, each line
// keeps its line end, and the fields of a record line laid out and read again are the same
// fields (what the layout makes of them is where laying out stops changing anything).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "fuzz_check.hpp"

using namespace ridgemap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const data::PointDocument doc{std::string(bytes)};
    FUZZ_REQUIRE(doc.write() == bytes);

    const auto lines = fuzz::rawLines(bytes);
    FUZZ_REQUIRE(doc.size() == lines.size());
    std::size_t at = 0;
    // Laying records out costs more than reading a line: a few per input are enough, since
    // the lines do not depend on one another.
    int layouts = 16;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const data::PointDocument::Line& line = doc.line(i);
        FUZZ_REQUIRE(doc.bytes(i) == lines[i]);
        FUZZ_REQUIRE(line.number == static_cast<long>(i) + 1);
        at += line.size + data::lineEndBytes(line.end).size();
        FUZZ_REQUIRE(data::classifyLine(doc.bytes(i)) == line.kind);
        if (line.kind != data::LineKind::Record || layouts == 0) continue;
        --layouts;
        const data::Layout made = data::layoutRecord(doc.record(i));
        if (made.problem) continue;
        const std::string_view laid = std::string_view(made.bytes).substr(0, made.bytes.size() - 2);
        FUZZ_REQUIRE(data::layoutRecord(data::recordFields(laid)).bytes == made.bytes);
    }
    FUZZ_REQUIRE(at == bytes.size());

    return 0;
}
