// Any bytes as the list window's rows: the list writes them back unchanged, has a row for every
// record and unreadable line, and an edit or deletion taken and undone again leaves every byte
// as it was, while the lines it did not touch stay as they were throughout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "session/pointlist.hpp"

using namespace ridgemap;

namespace {

// The bytes the edit left outside the line it replaced are the bytes that were there.
bool onlyLineChanged(std::string_view before, std::string_view after,
                     const data::PointDocument& doc, std::size_t line, std::size_t oldSize) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
        at += doc.line(i).size + data::lineEndBytes(doc.line(i).end).size();
    }
    const std::size_t tail = before.size() - at - oldSize;
    const std::size_t newSize = after.size() - at - tail;
    return before.substr(0, at) == after.substr(0, at) &&
           before.substr(before.size() - tail) == after.substr(after.size() - tail) &&
           after.substr(at, newSize) == doc.bytes(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    // The first byte chooses what to try; the rest is the file, and its last line the text.
    if (input.empty()) return 0;
    const auto choice = static_cast<unsigned char>(input[0]);
    const std::string_view bytes = input.substr(1);
    const data::SheetExtent sheet =
        data::sheetExtent("35.4500", "136.3730", core::Scale::Scale25000);
    session::PointList list = session::PointList::fromBytes("fuzz.MND", std::string(bytes), sheet);
    FUZZ_REQUIRE(list.bytes() == bytes);

    std::size_t rows = 0;
    for (const auto& line : list.document().lines()) {
        rows += line.kind == data::LineKind::Record || line.kind == data::LineKind::Unreadable;
    }
    FUZZ_REQUIRE(list.rowCount() == rows);
    if (rows == 0) return 0;
    for (int c = 0; c < session::kListColumnCount; ++c) {
        static_cast<void>(list.text(rows / 2, static_cast<session::ListColumn>(c)));
    }

    const std::size_t row = choice % rows;
    const auto column = static_cast<session::ListColumn>(1 + (choice >> 4) % 7);
    const std::size_t lastEnd = bytes.find_last_of("\r\n");
    const std::string_view text =
        lastEnd == std::string_view::npos ? bytes : bytes.substr(lastEnd + 1);
    session::EditProposal p = list.proposeEdit(row, column, text);
    FUZZ_REQUIRE(!(p.edit && p.refusal));
    if (p.edit) {
        const std::size_t line = list.row(row).line;
        const std::size_t oldSize = list.document().line(line).size;
        list.apply(*p.edit);
        const std::string edited = list.bytes();
        FUZZ_REQUIRE(onlyLineChanged(bytes, edited, list.document(), line, oldSize));
        FUZZ_REQUIRE(list.rowCount() == rows);
        list.revert(*p.edit);
        FUZZ_REQUIRE(list.bytes() == bytes);
    }
    const session::ListEdit removal = list.proposeRemoval({row, rows - 1, 0});
    list.apply(removal);
    FUZZ_REQUIRE(list.rowCount() == rows - removal.rows.size());
    list.revert(removal);
    FUZZ_REQUIRE(list.bytes() == bytes);
    FUZZ_REQUIRE(list.rowCount() == rows);
    return 0;
}
