// Datum conversion of a full table of points, as export and import do it, the expected frame of
// a sheet, and the first call of a thread for each, which sets up PROJ.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/angle.hpp"
#include "data/geodesy.hpp"
#include "data/pointtable.hpp"
#include "sample_file.hpp"

namespace ridgemap::bench {
namespace {

// As many points as the table holds, spread over the sample sheet.
const std::vector<data::LatLon>& tablePoints() {
    static const std::vector<data::LatLon> points = [] {
        std::vector<data::LatLon> out;
        for (int i = 1; i <= data::kTableSize; ++i) {
            const SamplePoint p = samplePoint(i);
            out.push_back({core::DR(p.latitude), core::DR(p.longitude)});
        }
        return out;
    }();
    return points;
}

void convertAll(benchmark::State& state, data::Datum from, data::Datum to) {
    const std::vector<data::LatLon>& points = tablePoints();
    for (auto _ : state) {
        const auto out = data::convertDatum(points, from, to);
        if (!out) {
            state.SkipWithError("the sample points were not converted");
            break;
        }
        benchmark::DoNotOptimize(out->data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}

void DatumToWgs84(benchmark::State& state) {
    convertAll(state, data::Datum::Tokyo, data::Datum::Jgd2000);
}
BENCHMARK(DatumToWgs84)->Unit(benchmark::kMicrosecond);

void DatumToTokyo(benchmark::State& state) {
    convertAll(state, data::Datum::Jgd2000, data::Datum::Tokyo);
}
BENCHMARK(DatumToTokyo)->Unit(benchmark::kMicrosecond);

void FrameSides(benchmark::State& state) {
    const double south = core::DR(35.4500);
    const double west = core::DR(136.3730);
    for (auto _ : state) {
        const auto sides = data::frameSides(core::Scale::Scale25000, south, west);
        if (!sides) {
            state.SkipWithError("no frame for the sample sheet");
            break;
        }
        benchmark::DoNotOptimize(sides->left);
    }
}
BENCHMARK(FrameSides);

// The first call in a thread that has not used PROJ: its context, proj.db opened and the
// operation made. Only the call is timed, not the thread around it. The very first of them,
// run alone (--benchmark_filter), is the process's first use of PROJ: first_ms.
template <class Call>
void firstCall(benchmark::State& state, Call call) {
    static double first = -1;
    for (auto _ : state) {
        double seconds = 0;
        bool ok = false;
        std::thread t([&] {
            const auto start = std::chrono::steady_clock::now();
            ok = call();
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        t.join();
        if (!ok) {
            state.SkipWithError("the first call failed");
            break;
        }
        if (first < 0) first = seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["first_ms"] = first * 1e3;
}

void DatumFirstCall(benchmark::State& state) {
    const data::LatLon point = tablePoints().front();
    firstCall(state, [&] {
        return data::convertDatum(point, data::Datum::Tokyo, data::Datum::Jgd2000).ok();
    });
}
BENCHMARK(DatumFirstCall)->UseManualTime()->Unit(benchmark::kMillisecond);

void FrameSidesFirstCall(benchmark::State& state) {
    firstCall(state, [] {
        return data::frameSides(core::Scale::Scale25000, core::DR(35.4500), core::DR(136.3730))
            .ok();
    });
}
BENCHMARK(FrameSidesFirstCall)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ridgemap::bench
