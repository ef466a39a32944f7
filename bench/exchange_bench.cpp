// Export and import of a full table, 3000 points, as GPX and CSV, next to their floor: the
// same file's bytes read and written back the way every save writes (temporary file, sync,
// rename). The figure is writing plus reading over the floor. Beside them, the memory an import
// of 3000 and of 300,000 GPX points takes, against the file's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/csv.hpp"
#include "data/document.hpp"
#include "data/exchange.hpp"
#include "data/fileio.hpp"
#include "data/gpx.hpp"
#include "sample_file.hpp"
#include "session/exchange.hpp"
#include "session/exchangecommand.hpp"

namespace ridgemap::bench {
namespace {

constexpr int kPoints = 3000;

// The sample file's records at WGS 84 positions, some 10 seconds off as after the datum shift.
const std::vector<data::ExchangePoint>& points() {
    static const std::vector<data::ExchangePoint> all = [] {
        std::vector<data::ExchangePoint> out;
        for (int i = 1; i <= kPoints; ++i) {
            const data::Record r = sampleRecord(i);
            out.push_back(data::exchangePoint(r, core::DR(core::val(r.latitude)) + 0.0032,
                                              core::DR(core::val(r.longitude)) - 0.0029));
        }
        return out;
    }();
    return all;
}

class Folder {
  public:
    Folder() {
        std::string pattern = std::filesystem::temp_directory_path() / "ridgemap-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
        dir_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] std::string path(const char* name) const { return dir_ / name; }

  private:
    std::filesystem::path dir_;
};

const Folder& folder() {
    static const Folder f;
    return f;
}

enum class Format { Gpx, Csv };

std::string bytesOf(Format f) {
    const auto r = f == Format::Gpx ? data::gpxBytes(points()) : data::csvBytes(points());
    if (!r) throw std::runtime_error(r.error().description());
    return *r;
}

const char* nameOf(Format f) {
    return f == Format::Gpx ? "points.gpx" : "points.csv";
}

// What no export and import of the file can avoid: its bytes off the disk and onto it again.
void floor(benchmark::State& state, Format f) {
    const std::string from = folder().path(f == Format::Gpx ? "floor.gpx" : "floor.csv");
    const std::string to = folder().path(f == Format::Gpx ? "floor-copy.gpx" : "floor-copy.csv");
    const std::string bytes = bytesOf(f);
    if (!data::replaceFile(from, bytes)) state.SkipWithError("cannot write the file");
    for (auto _ : state) {
        const auto read = data::readWholeFile(from);
        if (!read || !data::replaceFile(to, *read)) {
            state.SkipWithError("cannot copy the file");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void write(benchmark::State& state, Format f) {
    const std::string path = folder().path(nameOf(f));
    for (auto _ : state) {
        const data::Status s =
            f == Format::Gpx ? data::writeGpx(path, points()) : data::writeCsv(path, points());
        if (!s) {
            state.SkipWithError(s.error().description().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void read(benchmark::State& state, Format f) {
    const std::string path = folder().path(nameOf(f));
    if (!data::replaceFile(path, bytesOf(f))) state.SkipWithError("cannot write the file");
    for (auto _ : state) {
        const auto r = f == Format::Gpx ? data::readGpx(path) : data::readCsv(path);
        if (!r || r->points.size() != kPoints) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
        benchmark::DoNotOptimize(r->points.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Writing and reading without the disk: what the format itself costs.
void inMemory(benchmark::State& state, Format f) {
    for (auto _ : state) {
        const std::string bytes = bytesOf(f);
        const auto r =
            f == Format::Gpx ? data::readGpxFromBytes(bytes) : data::readCsvFromBytes(bytes);
        if (!r) {
            state.SkipWithError("the bytes did not read back");
            break;
        }
        benchmark::DoNotOptimize(r->points.data());
    }
}

void ExchangeFloorGpx(benchmark::State& s) {
    floor(s, Format::Gpx);
}
void WriteGpx(benchmark::State& s) {
    write(s, Format::Gpx);
}
void ReadGpx(benchmark::State& s) {
    read(s, Format::Gpx);
}
void ExchangeFloorCsv(benchmark::State& s) {
    floor(s, Format::Csv);
}
void WriteCsv(benchmark::State& s) {
    write(s, Format::Csv);
}
void ReadCsv(benchmark::State& s) {
    read(s, Format::Csv);
}
void GpxInMemory(benchmark::State& s) {
    inMemory(s, Format::Gpx);
}
void CsvInMemory(benchmark::State& s) {
    inMemory(s, Format::Csv);
}

// The commands themselves, from file to file: the data file of 3000 points read and its points
// written to GPX or CSV (on the world datum, or converted from Tokyo's), and a file of 3000
// points read, checked and appended to a data file.
void exportFile(benchmark::State& state, Format f, data::Datum datum) {
    const std::string out = folder().path(f == Format::Gpx ? "export.gpx" : "export.csv");
    const auto format =
        f == Format::Gpx ? session::ExchangeFormat::Gpx : session::ExchangeFormat::Csv;
    for (auto _ : state) {
        const auto document = data::readDocument(sampleFile().path());
        const auto result =
            document ? session::exportToFile(*document, format, datum, out) : document.error();
        if (!result) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSampleRecords);
}

void importFile(benchmark::State& state, Format f, data::Datum datum) {
    const std::string in = folder().path(f == Format::Gpx ? "import.gpx" : "import.csv");
    const std::string into = folder().path("import.mnd");
    if (!data::replaceFile(in, bytesOf(f))) state.SkipWithError("cannot write the file");
    for (auto _ : state) {
        state.PauseTiming();
        if (!data::replaceFile(into, "MeshSize=-1\r\n")) state.SkipWithError("no file");
        state.ResumeTiming();
        // The command line's import: the lines the record check laid out, appended whole.
        const auto done = session::importCommand(in, into, datum, data::TextEncoding::Guess,
                                                 {data::MissingFile::Refuse, false, false});
        if (done.failed) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void ExportGpx(benchmark::State& s) {
    exportFile(s, Format::Gpx, data::Datum::Jgd2000);
}
void ExportCsv(benchmark::State& s) {
    exportFile(s, Format::Csv, data::Datum::Jgd2000);
}
void ExportGpxFromTokyo(benchmark::State& s) {
    exportFile(s, Format::Gpx, data::Datum::Tokyo);
}
void ImportGpx(benchmark::State& s) {
    importFile(s, Format::Gpx, data::Datum::Jgd2000);
}
void ImportCsv(benchmark::State& s) {
    importFile(s, Format::Csv, data::Datum::Jgd2000);
}
void ImportGpxToTokyo(benchmark::State& s) {
    importFile(s, Format::Gpx, data::Datum::Tokyo);
}

// A GPX file of our own with this many of the sample's points, written once a run.
const std::string& bigGpx(int count) {
    static std::vector<std::pair<int, std::string>> made;
    for (const auto& [n, path] : made) {
        if (n == count) return path;
    }
    const std::string path = folder().path(("points-" + std::to_string(count) + ".gpx").c_str());
    auto sink = data::FileSink::create(path);
    if (!sink) throw std::runtime_error(sink.error().description());
    const auto writer = data::gpxWriter(*sink);
    for (int i = 1; i <= count; ++i) {
        const data::Record r = sampleRecord(i);
        if (writer->add(data::exchangePoint(r, core::DR(core::val(r.latitude)) + 0.0032,
                                            core::DR(core::val(r.longitude)) - 0.0029))) {
            throw std::runtime_error("a sample point cannot be written");
        }
    }
    if (!writer->finish() || !sink->commit()) throw std::runtime_error("cannot write the file");
    return made.emplace_back(count, path).second;
}

// The import's memory, as the window's preview holds the plan: the rise of the resident
// set of a process that plans the file and nothing else, per byte of the file, and the records'
// own part of it. Not a time: the figures are ratios, the same on any machine.
void ImportMemoryGpx(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& path = bigGpx(count);
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    double rise = 0, records = 0, points = 0;
    for (auto _ : state) {
        const std::string command = std::string(RIDGEMAP_IMPORT_PROBE) + " '" + path + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> probe(::popen(command.c_str(), "r"), ::pclose);
        if (!probe || std::fscanf(probe.get(), "%lf %lf %lf", &rise, &records, &points) != 3 ||
            points != count) {
            state.SkipWithError("the import probe failed");
            return;
        }
    }
    state.counters["per_byte"] = rise / size;
    state.counters["records_per_byte"] = records / size;
    state.counters["file_MB"] = size / (1024.0 * 1024.0);
}

BENCHMARK(ImportMemoryGpx)
    ->Arg(kPoints)
    ->Arg(300000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ExportGpx)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportGpxFromTokyo)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImportGpx)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImportCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImportGpxToTokyo)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExchangeFloorGpx)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteGpx)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadGpx)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExchangeFloorCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(GpxInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(CsvInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ridgemap::bench
