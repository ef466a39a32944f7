#pragma once
// Points as GPX and CSV files carry them: a WGS 84 position in decimal degrees for map programs,
// plus the seven texts of the data-file record where the file carried them, so a point read back
// writes the very bytes it was made from. Datums are the callers' business: they convert to
// WGS 84 before writing and from it after reading.
//
//   Record r{"剣ヶ峰", "35.2126", "138.4339", "3776", "", "", "最高点"};  // as the data file has
//   it ExchangePoint p = exchangePoint(r, 35.3605556, 138.7275);        // the position after the
//   shift
//   // ... writeGpx / readGpx ...
//   Record back = recordOf(p, 35.3594, 138.7306);  // r again: the texts win over the position
//
// Files of any size are read and written a piece at a time: a reader hands each point on as it
// is read and keeps only what the point in hand needs, a writer sends its bytes on in buffers of
// some tens of kilobytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/fileio.hpp"
#include "data/pointfile.hpp"

namespace ridgemap::data {

struct ExchangePoint {
    std::string name;                    // as a map program shows it: no blanks at either end
    double latitude = 0, longitude = 0;  // decimal degrees, WGS 84
    std::optional<double> elevation;     // metres
    std::string index, attribute, comment;
    // The seven fields as the data file holds them, when the source carried them (our GPX
    // extension; a CSV with both packed columns). What the writers put in the exact places,
    // while the plain fields above are what other programs and a preview show. An empty latitude
    // and longitude here means the texts were dropped because another program moved the point:
    // recordOf then makes them from the position.
    std::optional<Record> exact;
    long line = 0;  // 1-based line of the source where the point starts; 0 when not read
    long item = 0;  // 1-based waypoint or row number in the source; 0 when not read

    friend bool operator==(const ExchangePoint&, const ExchangePoint&) = default;
};

// Every point of a file at once, and the reader's warnings (Japanese, one line each) about what
// it passed over, for a preview to show: columns it does not know, tracks, moved points.
struct ExchangeRead {
    std::vector<ExchangePoint> points;
    std::vector<std::string> warnings;
};

// The bytes a reader reads: a file by its path, or bytes in memory that outlive the reading.
class ExchangeSource {
  public:
    [[nodiscard]] static ExchangeSource file(std::string path);
    [[nodiscard]] static ExchangeSource memory(std::string_view bytes);

    [[nodiscard]] bool isFile() const { return isFile_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string_view bytes() const { return bytes_; }

  private:
    ExchangeSource() = default;
    bool isFile_ = false;
    std::string path_;
    std::string_view bytes_;
};

// What a caller needs to know of a file before reading its points: its size, for the room they
// take, and whether its first bytes, past blanks and a byte-order mark, open with "<" as XML and
// so GPX does and no CSV of points would. The file is opened as the readers open it, never
// waiting on a pipe or a device.
struct ExchangeFileStart {
    std::uint64_t size = 0;
    bool startsAsXml = false;
};
[[nodiscard]] Result<ExchangeFileStart> lookAtExchangeFile(const std::string& path);

// How a file's text is encoded. Guess: a GPX file says so in its XML declaration (UTF-8
// without one); a CSV file is UTF-8 when it decodes as UTF-8, else CP932 when its bytes that are
// not UTF-8 outnumber its valid multi-byte UTF-8 sequences (CP932 kanji make a few of those by
// chance), else it is refused as a UTF-8 file with stray bytes, which CP932 would turn into
// other texts. The other two stand for the user's word against the declaration or the guess. A
// byte-order mark is the file's own word and always means UTF-8.
enum class TextEncoding { Guess, Utf8, Cp932 };

// What a reader hands each point to, in file order, as soon as the point is read. An error it
// returns ends the reading, which then fails with that error.
using PointReceiver = std::function<Status(ExchangePoint&& point)>;
// A format's streaming reader (readGpxPoints, readCsvPoints): each point to receive, then the
// warnings.
using PointsReader = Result<std::vector<std::string>> (*)(const ExchangeSource& source,
                                                          const PointReceiver& receive,
                                                          TextEncoding encoding);
// Every point the reader gives, collected with their warnings, room made for about room points.
[[nodiscard]] Result<ExchangeRead> collectPoints(PointsReader read, const ExchangeSource& source,
                                                 std::size_t room);

// The longest text a point may hold (a name, a comment, a field of our record): far beyond any
// data-file line, and what keeps a damaged or hostile file from filling the memory one text at a
// time. A longer one fails the reading with its line.
inline constexpr std::size_t kMaxPointTextBytes = std::size_t{1} << 20;

// Where a writer sends the bytes of the file it writes.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    [[nodiscard]] virtual Status write(std::string_view bytes) = 0;
};

// The bytes kept in memory.
class StringSink final : public ByteSink {
  public:
    [[nodiscard]] Status write(std::string_view bytes) override;
    [[nodiscard]] std::string& bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// A file replaced whole: the bytes go to a file beside it (an AtomicFile), which commit puts in
// its place. Destroyed without a commit, it leaves the file as it was.
class FileSink final : public ByteSink {
  public:
    [[nodiscard]] static Result<FileSink> create(const std::string& path);
    [[nodiscard]] Status write(std::string_view bytes) override;
    [[nodiscard]] Status commit();

  private:
    explicit FileSink(AtomicFile file) : file_(std::move(file)) {}
    AtomicFile file_;
};

// A GPX or CSV file written a point at a time (see gpxWriter, csvWriter): the head is written
// first, each point as it is added, the end by finish. The bytes go to the sink whenever some
// tens of kilobytes are ready, so a file of any size takes no more memory than that.
class PointWriter {
  public:
    PointWriter(const PointWriter&) = delete;
    PointWriter& operator=(const PointWriter&) = delete;
    virtual ~PointWriter() = default;

    // Writes the point, or writes nothing of it and says why (the format's writer names the
    // reasons): its position out of range or not finite, a text that is not UTF-8 or one the
    // format cannot hold. The reason names the point as number (1-based) in "3番目の地点「岳」",
    // or as "地点「岳」" when number is 0. After a failed write to the sink nothing more is
    // written and every point is taken as written: failed() tells, finish() gives the error.
    [[nodiscard]] virtual std::optional<Error> add(const ExchangePoint& point,
                                                   std::size_t number = 0) = 0;
    // The end of the file and the last bytes to the sink; the sink's first failure, if any.
    [[nodiscard]] Status finish();
    // Whether a write to the sink failed, so the caller can stop early.
    [[nodiscard]] bool failed() const { return failure_.has_value(); }

  protected:
    explicit PointWriter(ByteSink& sink);
    [[nodiscard]] std::string& buffer() { return buffer_; }
    // Sends the buffer on once it holds enough for a write worth its call.
    void sendWhenFull();
    // The bytes that end the file.
    [[nodiscard]] virtual std::string_view tail() const = 0;

  private:
    void send();

    ByteSink& sink_;
    std::string buffer_;
    std::optional<Error> failure_;
};

// Every point to the writer, numbered from 1, then its end: the first point it refuses, or the
// sink's first failure (after which nothing more is offered). What every whole-file writer runs.
[[nodiscard]] Status writeAll(PointWriter& writer, std::span<const ExchangePoint> points);

// A data-file record at the given WGS 84 position: the plain fields from its texts (the name and
// the others without blanks at either end, the elevation's value when it is a number), exact
// the record itself.
[[nodiscard]] ExchangePoint exchangePoint(const Record& record, double latitude, double longitude);
[[nodiscard]] ExchangePoint exchangePoint(Record&& record, double latitude, double longitude);

// The record a point becomes in a data file where it lies at the given position (decimal degrees
// in that file's datum). Its exact texts where it has them; a latitude or longitude missing from
// them is made from the position as the window shows computed angles ("35.2126", "138.4339").
// A point without exact texts takes the plain fields, its elevation rounded to the decimetre a
// data file keeps ("3776.24" -> "3776.2", "1500" stays "1500"), and leaves out an index or a
// comment that only repeats the name (blanks at either end aside), as GPS units and gpsbabel
// write the name into cmt and desc too.
[[nodiscard]] Record recordOf(const ExchangePoint& point, double latitude, double longitude);
[[nodiscard]] Record recordOf(ExchangePoint&& point, double latitude, double longitude);

}  // namespace ridgemap::data
