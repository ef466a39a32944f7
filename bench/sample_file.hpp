#pragma once
// The data file every benchmark reads: the largest file a map can show, with a header line and
// records laid out as the register command writes them, spread over one 1:25,000 sheet.
#include <cstddef>
#include <string>
#include <string_view>

#include "data/pointfile.hpp"

namespace ridgemap::bench {

// With the header, 2999 lines: the count then names entry 3000, the last the table holds.
inline constexpr int kSampleRecords = 2998;
inline constexpr int kSampleLines = kSampleRecords + 1;
inline constexpr long kFullCount = 3000;

// South-west corner of the sheet the points lie on (Text3, Text4).
inline constexpr std::string_view kSheetSouth = "35.4500";
inline constexpr std::string_view kSheetWest = "136.3730";

// The list window's file: 3000 records, as many as a file can have and still go through the
// list's goals; with its header one line more than a map can show.
inline constexpr int kListRecords = 3000;

// The file's bytes with this many records; the same every time.
[[nodiscard]] std::string sampleFileBytes(int records = kSampleRecords);

// The file written into a fresh folder of its own, removed again with the object.
class SampleFile {
  public:
    explicit SampleFile(int records = kSampleRecords);
    ~SampleFile();
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::size_t size() const { return size_; }

  private:
    std::string dir_;
    std::string path_;
    std::size_t size_ = 0;
};

// The file of this process, written on first use.
[[nodiscard]] const SampleFile& sampleFile();
// The same with kListRecords records.
[[nodiscard]] const SampleFile& listSampleFile();

// Record i of the file (1-based) as the register command would write it; any i gives one.
[[nodiscard]] data::Record sampleRecord(int i);

// One of the file's points, as packed angles, for filling a table directly.
struct SamplePoint {
    std::string name;
    double latitude;
    double longitude;
    std::string elevation;
};
[[nodiscard]] SamplePoint samplePoint(int i);

}  // namespace ridgemap::bench
