#pragma once
// The みねあるき point data file: a CP932 text file with CR LF line ends, one header line and one
// fixed-column record per point (data/record.hpp lays a record out). Here: the file's kinds and
// header lines, telling one by its name and its first bytes, making one, and appending records
// to it.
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

// How much of a file tells whether it reads as a data file.
inline constexpr std::size_t kDataFileHead = 4096;

// Why a file's first kDataFileHead bytes are no data file, as an error naming the line
// (NotDataContent); nullopt when they read as one: no NUL byte among them (UTF-16 texts, images
// and archives have them), and the first line with more than blanks in it a header of either
// kind ("MeshSize=-1" or "-1", blanks after it allowed), a comment (";..."), a section ("[...")
// or a record whose latitude and longitude are numbers ("剣ヶ峰 35.2126 138.4339 3776"). Bytes
// with no such line read as a data file without points: an empty file is where register starts
// one. A UTF-8 byte-order mark before the first line is passed over, as the reading rules pass
// over the header it stands before. No data file: a GPX ("<?xml ..."), a CSV ("山名,緯度,経度" or
// "A,35.1,136.1"), a text ("Notes for Sunday"), a record of words ("Fuji north east 3776"), a data
// file saved as UTF-16.
[[nodiscard]] std::optional<Error> notADataFile(std::string_view head);

// The check of every command that writes points into a data file, and of the open data file
// command: a name of a data-file kind (else NotADataFile) and, when a file is there, a regular
// file (NotAFile, IsFolder, never waiting on a FIFO) that reads as a data file (NotDataContent).
// A name where no file is yet passes: register makes the file.
[[nodiscard]] Status checkDataFile(const std::string& path);

}  // namespace ridgemap::data
