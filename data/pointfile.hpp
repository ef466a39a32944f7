#pragma once
// The みねあるき point data file: a CP932 text file with CR LF line ends, one header line and one
// fixed-column record per point (data/record.hpp lays a record out). Here: the file's kinds and
// header lines, making one, and appending records to it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/record.hpp"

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

}  // namespace ridgemap::data
