// The work behind a right click on the sheet and behind the compute button.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <utility>
#include <variant>

#include "core/sheet.hpp"
#include "data/pointtable.hpp"
#include "sample_file.hpp"

namespace ridgemap::bench {
namespace {

// A right click on the sheet with every entry of the table on it.
void Nearest(benchmark::State& state) {
    auto table = std::make_unique<data::PointTable>();
    const data::SheetExtent extent =
        data::sheetExtent(kSheetSouth, kSheetWest, core::Scale::Scale25000);
    for (int k = 1; k <= data::kTableSize; ++k) {
        SamplePoint p = samplePoint(k);
        table->store(k, std::move(p.name), p.latitude, p.longitude, std::move(p.elevation));
        if (!table->project(k, extent)) {
            state.SkipWithError("a sample point is off the sheet");
            return;
        }
    }
    // Clicks all over the sheet, some near a point and some in the gaps between.
    std::array<std::pair<double, double>, 256> clicks{};
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        clicks[i] = {static_cast<double>((i * 2377) % 6000),
                     static_cast<double>((i * 1511) % 4000)};
    }
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        const auto& [x, y] = clicks[i++ % clicks.size()];
        const auto k = table->nearest(x, y);
        found += k.has_value();
        benchmark::DoNotOptimize(k);
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(Nearest)->Unit(benchmark::kMicrosecond);

// The compute command's arithmetic with field texts as typed for a 1:25,000 sheet: frame sides
// in millimetres, the target measured from the left and from the bottom or the other two.
void LocatePoint(benchmark::State& state) {
    const std::array<core::LocateInput, 3> inputs{{
        {kSheetSouth, kSheetWest, "370.5", "370.0", "451.0", "451.5", "123.5", "", "", "210"},
        {kSheetSouth, kSheetWest, "370.5", "370.0", "451.0", "451.5", "", "88.5", "42.25", ""},
        {kSheetSouth, kSheetWest, "370.5", "370.0", "451.0", "451.5", "0", "", "", "370.5"},
    }};
    std::size_t i = 0;
    for (auto _ : state) {
        const core::LocateResult r =
            core::locatePoint(inputs[i++ % inputs.size()], core::Scale::Scale25000);
        if (!std::holds_alternative<core::Located>(r)) {
            state.SkipWithError("the sample measurements did not locate a point");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(LocatePoint);

}  // namespace
}  // namespace ridgemap::bench
