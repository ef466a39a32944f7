// The list window over a file of 3000 records: opening it until it is ready to show, one
// character typed into its filter until the table is on screen again, and saving it, against
// writing and syncing the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

#include "data/fileio.hpp"
#include "sample_file.hpp"
#include "support/scripted_prompts.hpp"
#include "ui/listwindow.hpp"

namespace ridgemap::bench {
namespace {

// The sheet the sample's points lie on, at 1:25,000.
data::SheetExtent sheet() {
    return data::sheetExtent(kSheetSouth, kSheetWest, core::Scale::Scale25000);
}

// What the menu's command costs once the window has been made (it stays when closed): the file
// read into rows with their notes and sheet column, the model and its sorting proxy reset.
void ListOpen(benchmark::State& state) {
    test::ScriptedPrompts prompts;
    ui::ListWindow window(prompts);
    const std::string& path = listSampleFile().path();
    for (auto _ : state) {
        if (!window.open(path, sheet()) || window.table()->model()->rowCount() != kListRecords) {
            state.SkipWithError("the list did not show every record");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kListRecords);
}
BENCHMARK(ListOpen)->Unit(benchmark::kMicrosecond);

// The first time: the window made too, its menus, table and columns.
void ListOpenFirst(benchmark::State& state) {
    test::ScriptedPrompts prompts;
    const std::string& path = listSampleFile().path();
    for (auto _ : state) {
        auto window = std::make_unique<ui::ListWindow>(prompts);
        if (!window->open(path, sheet())) {
            state.SkipWithError("the list did not open");
            return;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ListOpenFirst)->Unit(benchmark::kMicrosecond);

// The list of the sample, shown, with the filter box in focus.
struct ShownList {
    test::ScriptedPrompts prompts;
    ui::ListWindow window{prompts};
    QLineEdit* box = nullptr;

    ShownList() {
        if (!window.open(listSampleFile().path(), sheet())) std::abort();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) std::abort();
        box = window.findChild<QLineEdit*>(QStringLiteral("ListFilter"));
        box->setFocus();
        QCoreApplication::processEvents();
    }
    // A kanji as the input method commits it.
    void type() {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("峰"));
        QApplication::sendEvent(box, &commit);
    }
    [[nodiscard]] int rows() const { return window.table()->model()->rowCount(); }
};

// One character into the empty filter box, until the proxy holds the rows that have it and the
// table has taken the new layout; the box is emptied again between keys, outside the timing.
void ListFilterKey(benchmark::State& state) {
    ShownList list;
    int shown = 0;
    for (auto _ : state) {
        list.type();
        state.PauseTiming();
        shown = list.rows();
        list.box->clear();
        // What the keys left for the event loop (the table's repaint among it) is done outside
        // the timing, or it would pile up over the iterations.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (shown == 0 || shown == kListRecords) state.SkipWithError("the filter did not narrow");
    state.counters["rows_shown"] = shown;
}
BENCHMARK(ListFilterKey)->Unit(benchmark::kMicrosecond);

// The same, and the window painted again on Qt's offscreen platform.
void ListFilterKeyPainted(benchmark::State& state) {
    ShownList list;
    for (auto _ : state) {
        list.type();
        QCoreApplication::processEvents();
        state.PauseTiming();
        list.box->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ListFilterKeyPainted)->Unit(benchmark::kMicrosecond);

// The first character after the list was opened, which decodes every row and folds the texts
// the filter looks in.
void ListFilterFirstKey(benchmark::State& state) {
    ShownList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.box->clear();
        list.window.open(listSampleFile().path(), sheet());
        state.ResumeTiming();
        list.type();
    }
}
BENCHMARK(ListFilterFirstKey)->Unit(benchmark::kMicrosecond);

// What no save of the file can avoid: its bytes written and synced to the disk.
void ListSaveFloor(benchmark::State& state) {
    const std::string bytes = sampleFileBytes(kListRecords);
    const std::string path = listSampleFile().path() + ".floor";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok =
            fd >= 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            state.SkipWithError("cannot write the floor's file");
            return;
        }
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ListSaveFloor)->Unit(benchmark::kMicrosecond);

// The save command: the file checked for changes, written whole to a temporary file, synced and
// renamed over it.
void ListSave(benchmark::State& state) {
    // A copy of its own, so the other benchmarks read the file they expect.
    const std::string path = listSampleFile().path() + ".save.MND";
    if (!data::replaceFile(path, sampleFileBytes(kListRecords))) {
        state.SkipWithError("cannot copy the sample");
        return;
    }
    test::ScriptedPrompts prompts;
    ui::ListWindow window(prompts);
    if (!window.open(path, sheet())) {
        state.SkipWithError("the list did not open");
        return;
    }
    for (auto _ : state) {
        if (!window.save() || !prompts.messages.empty()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * sampleFileBytes(kListRecords).size()));
}
BENCHMARK(ListSave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ridgemap::bench
