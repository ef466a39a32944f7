// The data file's points on a framed scan: what every command of the window costs once a scan
// is shown, since the points are read from the file for it each time.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "sample_file.hpp"
#include "session/session.hpp"

namespace ridgemap::bench {
namespace {

// Gives the sample file to the data-file dialog; asks nothing else.
class SampleAsker final : public session::Asker {
  public:
    session::Answer ask(const session::Message&) override { return session::Answer::Yes; }
    std::optional<std::string> openPath(session::Dialog, const std::string&) override {
        return sampleFile().path();
    }
    std::optional<std::string> savePath(session::Dialog, const std::string&) override {
        return std::nullopt;
    }
};

void ScanMarkers(benchmark::State& state) {
    session::Session s;
    SampleAsker asker;
    (void)s.openDataFile(asker);
    s.scanShown("/scan/sheet.png");
    // A 600-dpi scan of the sheet, turned a little.
    s.setScanFrame(core::FrameCorners{{420, 380}, {11080, 510}, {330, 9120}, {10990, 9250}});
    session::FieldTexts f;
    f.option = session::ScaleOption::Option1;
    f[session::Field::South] = std::string(kSheetSouth);
    f[session::Field::West] = std::string(kSheetWest);
    for (auto _ : state) {
        const auto points = s.scanMarkers(f);
        if (points.size() != static_cast<std::size_t>(kSampleRecords)) {
            state.SkipWithError("not every point of the file is on the scan");
            return;
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kSampleRecords);
}
BENCHMARK(ScanMarkers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ridgemap::bench
