#pragma once
// The みねあるき point data file: a CP932 text file with CR LF line ends, one header line and one
// fixed-column record per point.
//
//   byte column  1     19        27         36        44               60  62
//                name  latitude  longitude  elevation index            attr comment
//
// Fields are padded with blanks by CP932 bytes, so every field of every record starts at its
// column whatever the name is written in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/pointtable.hpp"

namespace ridgemap::data {

enum class FileKind { Mnd, Dat, None };

// Told by the name alone: the path contains ".MND" or ".mnd" (tested first), else ".DAT" or
// ".dat". Case-sensitive: ".Mnd" is neither.
[[nodiscard]] FileKind fileKind(std::string_view path);

// "MeshSize=-1" for .MND, "-1" for .DAT, empty for None.
[[nodiscard]] std::string_view headerLine(FileKind kind);

// Whether making a data file may replace a file already there: the window asks first and then
// replaces; the command line has nobody to ask and leaves it alone.
enum class ExistingFile { Replace, Refuse };

// Creates the file, or replaces an existing one, holding its kind's header line and CR LF.
// The old file is replaced whole or not at all, under the data file's lock (Busy when another
// writer keeps it). A path of neither kind is refused (NotADataFile): nothing is written, since a
// file without its header is no data file. With Refuse, anything already under the name (a file,
// a folder, a link, even one that leads nowhere) is AlreadyExists and keeps its bytes; the file is
// made only where nothing is, so one that appears meanwhile is never replaced.
[[nodiscard]] Status createDataFile(const std::string& path,
                                    ExistingFile existing = ExistingFile::Replace);

// One record as the user typed it (UTF-8).
struct Record {
    std::string name, latitude, longitude, elevation, index, attribute, comment;
    friend bool operator==(const Record&, const Record&) = default;
};

enum class RecordField { Name, Latitude, Longitude, Elevation, Index, Attribute, Comment };

// One field of a record by its name.
[[nodiscard]] const std::string& fieldText(const Record& record, RecordField field);
[[nodiscard]] std::string& fieldText(Record& record, RecordField field);

// Why a record cannot be written so that it reads back.
struct RecordProblem {
    enum class Kind {
        BlankInName,    // the reader would cut the name at a half-width blank
        BlankInNumber,  // a half-width blank between characters of a latitude, longitude or
                        // elevation, where the reader would cut it
        TooLong,        // the field does not fit its room (see layoutRecord)
        NotEncodable,   // a character CP932 cannot hold
        Control,        // a control character (below U+0020, or U+007F): tab, CR, LF, NUL, ESC…,
                        // which the file could not show and the reader would not give back
    };
    Kind kind;
    RecordField field;
    char32_t character = 0;  // for Control: the first one in the field
    friend bool operator==(const RecordProblem&, const RecordProblem&) = default;
};

// The record's CP932 bytes including CR LF, or the first problem found (fields in record
// order). The name, latitude, longitude and elevation must leave at least one blank before the
// next column (at most 17, 7, 8 and 7 bytes); index and attribute may fill their room (16 and 2
// bytes); the comment runs to the end of the line.
struct Layout {
    std::string bytes;
    std::optional<RecordProblem> problem;
};
[[nodiscard]] Layout layoutRecord(const Record& record);

enum class AppendStatus { Appended, Refused, WriteFailed };
struct AppendResult {
    AppendStatus status;
    std::optional<RecordProblem> problem;  // when Refused
    std::optional<Error> error;            // when WriteFailed
};

// Every append holds the data file's lock from its look at the file's end to its last byte, so
// appends of two writers follow each other whole; one that cannot have the lock in time fails
// with Busy and writes nothing. A file that does not end its last line gets a line end first, so
// the records start lines of their own.

// Appends one record to the file in one checked write: when it fails the file is cut back to its
// old length. A missing file is made holding the record alone, without a header, and put in place
// whole. Nothing is written when refused.
[[nodiscard]] AppendResult appendRecord(const std::string& path, const Record& record);

// Appends several records: all of them or, when any is refused or the write fails, none. The
// whole new file (the old bytes, a line end where the last line has none, every record) is
// written beside the old one and renamed over it, so even a kill leaves the old bytes or all of
// the new ones. The problem names the record by its place in the list (0-based) through the
// returned index.
struct AppendManyResult {
    AppendStatus status;
    std::size_t refused = 0;               // when Refused: which record
    std::optional<RecordProblem> problem;  // when Refused
    std::optional<Error> error;            // when WriteFailed
};
// Whether a missing file is made (as register makes one) or is an error (NotFound).
enum class MissingFile { Create, Refuse };
[[nodiscard]] AppendManyResult appendRecords(const std::string& path,
                                             const std::vector<Record>& records,
                                             MissingFile missing = MissingFile::Create);
// The same for records laid out already: lines as layoutRecord gives them, one after another.
// For a caller that checked its records through their layout and kept the bytes.
[[nodiscard]] Status appendLines(const std::string& path, std::string_view lines,
                                 MissingFile missing = MissingFile::Create);

class PointDocument;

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
