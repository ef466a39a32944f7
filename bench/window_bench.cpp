// Show map and compute through the real window on Qt's offscreen platform, and the memory the
// process holds once a full table is on the sheet. The benchmarks' main is here too: the
// application object has to outlive the window.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <utility>

#include "sample_file.hpp"
#include "support/scripted_prompts.hpp"
#include "ui/application.hpp"
#include "ui/controlnames.hpp"
#include "ui/mainwindow.hpp"

namespace ridgemap::bench {
namespace {

using namespace ui::control;

// One window for all the benchmarks, set up as a user would: open the data file from the
// menu, choose the scale and type the sheet.
struct Window {
    test::ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<ui::MainWindow> form;

    Window() {
        auto p = std::make_unique<test::ScriptedPrompts>();
        prompts = p.get();
        form = std::make_unique<ui::MainWindow>(std::move(p));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) std::abort();
        prompts->paths.push_back(QString::fromStdString(sampleFile().path()));
        form->findChild<QAction*>(kOpenDataFile)->trigger();
        QTest::mouseClick(form->findChild<QRadioButton*>(kScale25000), Qt::LeftButton);
        field(kSheetName)->setText(QStringLiteral("冠山"));
        QTest::keyClicks(field(kSouth), QString::fromLatin1(kSheetSouth));
        QTest::keyClicks(field(kWest), QString::fromLatin1(kSheetWest));
    }
    [[nodiscard]] QLineEdit* field(const QString& name) const {
        return form->findChild<QLineEdit*>(name);
    }
    // Null when the last command went as a user would want it to; else what went wrong.
    [[nodiscard]] const char* problem() const {
        if (!prompts->messages.empty()) return "the window showed a message";
        return nullptr;
    }
};

// Made on first use and gone before the application object is.
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow) theWindow = std::make_unique<Window>();
    return *theWindow;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

long onSheet(const data::PointTable& table) {
    long n = 0;
    for (long k = 1; k <= data::kTableSize; ++k) n += table.entry(k).onSheet;
    return n;
}

// The command alone: clear, grid, edge labels, read, project and a marker per point.
void ShowMap(benchmark::State& state) {
    Window& w = window();
    for (auto _ : state) {
        w.form->showMap();
        if (const char* why = w.problem()) {
            state.SkipWithError(why);
            return;
        }
    }
    const QString count = w.form->findChild<QLabel*>(kCount)->text();
    if (count != QString::number(kFullCount) || onSheet(w.form->table()) != kSampleRecords) {
        state.SkipWithError("the map did not show every point of the file");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kSampleRecords);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ShowMap)->Unit(benchmark::kMicrosecond);

// The command and the repaint of the window that follows it, until the sheet is on screen.
void ShowMapPainted(benchmark::State& state) {
    Window& w = window();
    for (auto _ : state) {
        w.form->showMap();
        QCoreApplication::processEvents();
        if (const char* why = w.problem()) {
            state.SkipWithError(why);
            return;
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ShowMapPainted)->Unit(benchmark::kMicrosecond);

// The compute button with a target measured on the sheet: fields in, packed angles out.
void Compute(benchmark::State& state) {
    Window& w = window();
    const std::pair<const char*, const char*> fields[] = {
        {kLeftSide, "370.5"},   {kRightSide, "370.0"}, {kTopSide, "451.0"},
        {kBottomSide, "451.5"}, {kFromLeft, "123.5"},  {kFromBottom, "210"},
    };
    for (const auto& [name, text] : fields) w.field(QString::fromLatin1(name))->setText(text);
    QLineEdit* latitude = w.field(kLatitude);
    for (auto _ : state) {
        latitude->clear();
        w.form->compute();
        if (latitude->text().isEmpty() || w.problem()) {
            state.SkipWithError("compute gave no latitude");
            return;
        }
    }
}
BENCHMARK(Compute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ridgemap::bench

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ridgemap::ui::prepareApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ridgemap::bench::theWindow.reset();
    benchmark::Shutdown();
    return 0;
}
