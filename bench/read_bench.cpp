// The floor, what no reader of a data file can avoid, and the reader itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/pointfile.hpp"
#include "data/pointtable.hpp"
#include "sample_file.hpp"

namespace ridgemap::bench {
namespace {

// What no reader of the file can avoid: its bytes off the disk and decoded to text.
void readAndDecode(benchmark::State& state, const SampleFile& file) {
    for (auto _ : state) {
        const auto bytes = data::readWholeFile(file.path());
        if (!bytes) {
            state.SkipWithError("cannot read the sample file");
            break;
        }
        std::string text = data::decodeCp932(*bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void Floor(benchmark::State& state) {
    readAndDecode(state, sampleFile());
}
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond);

// The same for the list window's file of 3000 records.
void ListFloor(benchmark::State& state) {
    readAndDecode(state, listSampleFile());
}
BENCHMARK(ListFloor)->Unit(benchmark::kMicrosecond);

// The table is reset first, as show map does before it reads.
void ReadPoints(benchmark::State& state) {
    const SampleFile& file = sampleFile();
    auto table = std::make_unique<data::PointTable>();
    for (auto _ : state) {
        table->reset();
        const data::ReadReport report = data::readPoints(file.path(), *table);
        if (!report.ok || report.count != kFullCount) {
            state.SkipWithError("the sample file did not fill the table");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSampleLines);
}
BENCHMARK(ReadPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ridgemap::bench
