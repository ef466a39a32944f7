/*
 * Makes repeatable survey records from their numbers and lays them out as a data file in a
 * temporary folder for the benchmarks to read. Each record number seeds its own chain of draws,
 * which picks the name, position, height and remaining texts. The records are joined behind a
 * header line, and the bytes are written once per file object, which removes its folder when
 * destroyed. Single points for filling a table directly come from the same records, so they match
 * the file's.
 */
#include "sample_file.hpp"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/pointfile.hpp"

namespace ridgemap::bench {
namespace {

// A fixed hash per record number, so any record can be made on its own and every run is alike.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Each draw hashes the state left by the last one, so the order of calls decides the values: a
// draw added or moved changes the later fields of that record, but no other record. The result
// runs from 0 to bound - 1, and bound must not be zero.
struct Draw {
    std::uint64_t state;
    unsigned next(unsigned bound) {
        state = mix(state);
        return static_cast<unsigned>(state % bound);
    }
};

constexpr std::array<const char*, 40> kNames = {
    "能郷白山",   "荒島岳",     "冠山",       "金草岳",   "三周ヶ岳", "夜叉ヶ池山", "蕎麦粒山",
    "小津権現山", "花房山",     "屏風山",     "天狗山",   "高丸",     "黒津山",     "大白木山",
    "烏帽子岳",   "鍋倉山",     "滝波山",     "若丸山",   "大黒山",   "土蔵岳",     "三国岳",
    "野伏ヶ岳",   "平家岳",     "左門岳",     "美濃俣丸", "笹ヶ峰",   "不動山",     "御前岳",
    "岩籠山",     "横山岳",     "妙法ヶ岳",   "貝月山",   "小島山",   "池田山",     "花房峠",
    "東ヶ谷山",   "ドウの天井", "タケノコ山", "ﾋﾟｰｸ",     "大ダワ",
};
// Second summits and named shoulders are recorded as their own points.
constexpr std::array<const char*, 8> kParts = {"", "", "", "北峰", "南峰", "西峰", "前山", "肩"};
constexpr std::array<const char*, 12> kComments = {
    "一等三角点", "二等三角点", "三等三角点", "四等三角点",   "標高点", "山頂標識あり",
    "展望良好",   "藪山",       "登山道なし", "ＧＰＳで確認", "",       "残雪期のみ",
};

// Whole seconds past the sheet's south-west corner (35 45 00, 136 37 30), 300 by 450 across.
constexpr int kSouthSeconds = 35 * 3600 + 45 * 60;
constexpr int kWestSeconds = 136 * 3600 + 37 * 60 + 30;

// Packs degrees, minutes and seconds as digits, not as decimal degrees: 128775 seconds gives 35,
// 46 and 15, so "35.4615".
std::string packed(int seconds, const char* format) {
    char out[16];
    std::snprintf(out, sizeof out, format, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return out;
}

}  // namespace

data::Record sampleRecord(int i) {
    Draw d{static_cast<std::uint64_t>(i)};
    data::Record r;
    r.name = kNames[d.next(kNames.size())];
    r.name += kParts[d.next(kParts.size())];
    // A bound of 301 gives offsets 0 to 300, so points can fall on both edges of the sheet.
    r.latitude = packed(kSouthSeconds + static_cast<int>(d.next(301)), "%02d.%02d%02d");
    r.longitude = packed(kWestSeconds + static_cast<int>(d.next(451)), "%03d.%02d%02d");
    // Metres, a third of them to the decimetre as a survey gives them.
    const unsigned metres = 300 + d.next(1400);
    char elevation[16];
    if (d.next(3) == 0) {
        std::snprintf(elevation, sizeof elevation, "%u.%u", metres, d.next(10));
    } else {
        std::snprintf(elevation, sizeof elevation, "%u", metres);
    }
    r.elevation = elevation;
    r.index = "5336" + std::to_string(1000 + d.next(9000));
    r.attribute = d.next(2) == 0 ? "01" : "02";
    r.comment = kComments[d.next(kComments.size())];
    return r;
}

// Nothing is put between records here, so each layout has to bring its own line ending.
std::string sampleFileBytes(int records) {
    std::string bytes(data::headerLine(data::FileKind::Mnd));
    bytes += "\r\n";
    for (int i = 1; i <= records; ++i) {
        const data::Layout layout = data::layoutRecord(sampleRecord(i));
        // A record the reader would skip or refuse would leave the benchmark measuring less.
        if (layout.problem || layout.bytes.find("-1") != std::string::npos) {
            throw std::logic_error("sample record " + std::to_string(i) + " cannot be written");
        }
        bytes += layout.bytes;
    }
    return bytes;
}

SamplePoint samplePoint(int i) {
    const data::Record r = sampleRecord(i);
    // The angles stay packed when parsed: "35.4615" becomes 35.4615, still meaning 46 minutes 15
    // seconds.
    return {r.name + " ", std::strtod(r.latitude.c_str(), nullptr),
            std::strtod(r.longitude.c_str(), nullptr), r.elevation};
}

SampleFile::SampleFile(int records) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ridgemap-bench-XXXXXX");
    // mkdtemp overwrites the X's in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    dir_ = pattern;
    path_ = dir_ + "/sample.MND";
    const std::string bytes = sampleFileBytes(records);
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path_);
    size_ = bytes.size();
}

SampleFile::~SampleFile() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
}

const SampleFile& sampleFile() {
    // Built on the first call and kept until the process exits normally, so the returned reference
    // stays good between benchmarks.
    static const SampleFile file;
    return file;
}

const SampleFile& listSampleFile() {
    static const SampleFile file(kListRecords);
    return file;
}

}  // namespace ridgemap::bench
