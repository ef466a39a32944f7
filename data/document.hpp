#pragma once
// A data file as a document of lines. Every line keeps its exact bytes and its line end (or the
// lack of one), so an unchanged document writes the file back byte for byte; lines the reading
// rules pass over (";" and "[" lines, lines holding "-1") and lines they cannot take apart stay
// as they are. For a record line the document gives the seven fields as written (recordFields).
// Reading a data file into the point table goes through its document.
//
// The document has no line limit of its own; the point table's 3000 entries are the table's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/pointtable.hpp"
#include "data/record.hpp"

namespace ridgemap::data {

enum class LineEnd : std::uint8_t { CrLf, Lf, Cr, None };
[[nodiscard]] std::string_view lineEndBytes(LineEnd end);

class PointDocument {
  public:
    struct Line {
        std::size_t begin = 0;  // where its bytes stand in the document's store
        std::size_t size = 0;   // without the line end
        LineEnd end = LineEnd::CrLf;
        LineKind kind = LineKind::Record;
        long number = 0;  // its number in the file as read (1 for the first); 0 when added since
        // For a record, where its tokens stand in the line, so the table's read does not cut the
        // line a second time.
        TokenCuts cuts{};
    };

    PointDocument() = default;
    // Any bytes are a document: CR LF, LF and a lone CR each end a line, and a last line
    // without a line end is a line too.
    explicit PointDocument(std::string bytes);

    [[nodiscard]] std::size_t size() const { return lines_.size(); }
    [[nodiscard]] bool empty() const { return lines_.empty(); }
    [[nodiscard]] const Line& line(std::size_t i) const { return lines_[i]; }
    [[nodiscard]] const std::vector<Line>& lines() const { return lines_; }
    // The line's bytes without its line end.
    [[nodiscard]] std::string_view bytes(std::size_t i) const { return bytes(lines_[i]); }
    [[nodiscard]] std::string_view bytes(const Line& line) const;
    // For a line of kind Record.
    [[nodiscard]] RecordTokens tokens(std::size_t i) const;
    [[nodiscard]] Record record(std::size_t i) const { return recordFields(bytes(i)); }

    // Edits. A line is a small value: the bytes of every line ever made stay in the store, so a
    // line taken out can be put back as it was, which is all an undo needs.
    // A new line of these bytes (no line end inside), of number 0, not yet in the document.
    [[nodiscard]] Line makeLine(std::string_view bytes, LineEnd end = LineEnd::CrLf);
    void replace(std::size_t i, const Line& line) { lines_[i] = line; }
    void insert(std::size_t i, const Line& line);
    void erase(std::size_t i);

    // The bytes of the whole file as the document now stands.
    [[nodiscard]] std::string write() const;

  private:
    std::string store_;
    std::vector<Line> lines_;
};

// The data file at path as a document.
[[nodiscard]] Result<PointDocument> readDocument(const std::string& path);
// The data file's bytes as they stand.
[[nodiscard]] Result<std::string> readDataFile(const std::string& path);

// Writes bytes over the data file at path, whole or not at all (a temporary file renamed over
// it), provided the file still holds exactly what it held when it was read: otherwise Changed,
// and nothing is written. The compare and the write are made under the data file's lock, so an
// append that came in between is seen, never written over (Busy when another writer keeps the
// lock). A file that is gone is written anew, unless one appears meanwhile. A file the user may
// not write, or one marked read-only for everyone, is refused (Permission) before anything is
// written: the rename would replace it all the same.
[[nodiscard]] Status replaceDataFile(const std::string& path, std::string_view expected,
                                     std::string_view bytes);

// What reading a data file into the table reports.
struct ReadReport {
    bool ok = false;
    long failedLine = 0;  // when !ok: the failing line's number, 0 when the file cannot be opened
    long linesRead = 0;
    long count = 0;              // linesRead + 1, or 0 for an empty file
    std::optional<Error> error;  // when !ok: why (UnreadableLine or PastTable with its line, or
                                 // why the file could not be read)
};

// Reads every line of the file; line k fills entry k of the table (the table is not reset
// first). Lines beginning with ";" or "[" and lines containing "-1" are skipped. CR LF, LF and a
// lone CR all end a line, and a last line without a line end counts. A record line is split at
// half-width blanks into name (keeping its one trailing blank), latitude, longitude and
// elevation, each read with val. Fails at a line with too few blanks, and at a record line past
// entry 3000; entries filled before a failure stay.
[[nodiscard]] ReadReport readPoints(const std::string& path, PointTable& table);
// The same for the bytes of a file already in memory.
[[nodiscard]] ReadReport readPointsFromBytes(std::string_view bytes, PointTable& table);
// The same for a document already read: the table's part of reading a data file.
[[nodiscard]] ReadReport storePoints(const PointDocument& document, PointTable& table);

}  // namespace ridgemap::data
