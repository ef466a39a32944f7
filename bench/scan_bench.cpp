// Opening a 600-dpi scan of a whole sheet (11,000 x 9,000 pixels) and redrawing it. The floor
// is Qt's decoder alone on the same file in the same process; the loader adds the pyramid, the
// thread's file reads and the checks. Memory is the rise of the resident set while loading,
// against the decoded image. Its own binary, so the scan's memory stays out of the window's
// figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include "ui/scanloader.hpp"
#include "ui/scanview.hpp"

namespace ridgemap::bench {
namespace {

constexpr int kWidth = 11000;
constexpr int kHeight = 9000;

// A sheet as a scanner gives it: paper white with the grain of the scan in every pixel, a
// minute grid, brown contours and blue rivers. Noise keeps the file as large as a real one.
QImage syntheticSheet() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const std::uint32_t grain = (state >> 24) & 7u;
            const std::uint32_t v = 244u + grain;
            line[x] = 0xff000000u | (v << 16) | ((v - 2u) << 8) | (v - 6u);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120), 3));
    for (int x = 400; x < kWidth; x += 1180) p.drawLine(x, 0, x, kHeight);
    for (int y = 300; y < kHeight; y += 1770) p.drawLine(0, y, kWidth, y);
    p.setPen(QPen(QColor(170, 110, 60), 2));
    p.setBrush(Qt::NoBrush);
    for (int r = 150; r < 6000; r += 60) p.drawEllipse(QPoint(5200, 4300), r, r * 3 / 4);
    p.setPen(QPen(QColor(40, 110, 220), 5));
    for (int k = 0; k < 12; ++k) {
        p.drawLine(k * 900, 0, k * 900 + 3000, kHeight);
    }
    p.end();
    return image;
}

struct ScanFile {
    QTemporaryDir dir;
    QString path;
    ScanFile() : path(dir.filePath(QStringLiteral("sheet600dpi.png"))) {
        QImageWriter writer(path, "png");
        writer.setQuality(80);  // a faster compression than the default; decoding is alike
        if (!dir.isValid() || !writer.write(syntheticSheet())) std::abort();
    }
};

std::unique_ptr<ScanFile> theFile;

const QString& scanPath() {
    if (!theFile) theFile = std::make_unique<ScanFile>();
    return theFile->path;
}

// Kilobytes of a line of /proc/self/status.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

// Clears the high-water mark of the resident set, so the next peak is the next step's own.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Qt's decoder alone: the time any loader has to spend.
void ScanFloor(benchmark::State& state) {
    const QString& path = scanPath();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAllocationLimit(2048);
        QImage image;
        if (!reader.read(&image) || image.size() != QSize(kWidth, kHeight)) {
            state.SkipWithError("Qt could not decode the scan");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(ScanFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanLoad(benchmark::State& state) {
    const QString& path = scanPath();
    double peakMb = 0, decodedMb = 0, heldMb = 0;
    for (auto _ : state) {
        const long before = statusKb("VmRSS");
        resetPeak();
        const ui::ScanLoadResult result = ui::loadScan(path);
        const long peak = statusKb("VmHWM");
        const auto* scan = std::get_if<std::shared_ptr<const ui::ScanImage>>(&result);
        if (!scan) {
            state.SkipWithError("the loader refused the scan");
            return;
        }
        peakMb = static_cast<double>(peak - before) / 1024.0;
        decodedMb = static_cast<double>((*scan)->decodedBytes) / (1024.0 * 1024.0);
        heldMb = static_cast<double>((*scan)->heldBytes()) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["decoded_MB"] = decodedMb;
    state.counters["held_MB"] = heldMb;
}
BENCHMARK(ScanLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view in a window of a usual size, redrawn as a pan moves it by a few pixels each time.
struct Viewer {
    std::shared_ptr<const ui::ScanImage> scan;
    ui::ScanView view;
    Viewer() {
        const ui::ScanLoadResult result = ui::loadScan(scanPath());
        scan = std::get<std::shared_ptr<const ui::ScanImage>>(result);
        view.resize(1600, 1000);
        view.setScan(scan);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) std::abort();
    }
};

std::unique_ptr<Viewer> theViewer;

void ScanRedraw(benchmark::State& state, double zoom) {
    if (!theViewer) theViewer = std::make_unique<Viewer>();
    ui::ScanView& view = theViewer->view;
    if (zoom == 0) {
        view.fitToWindow();
    } else {
        view.setZoom(zoom);
        view.centreOn(QPointF(kWidth / 2.0, kHeight / 2.0));
    }
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() +
                                             (++step % 2 ? 7 : -7));
        view.viewport()->repaint();
    }
    state.counters["zoom"] = view.zoom();
}
BENCHMARK_CAPTURE(ScanRedraw, fit, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanRedraw, actual, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanRedraw, x4, 4.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ridgemap::bench

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ridgemap::bench::theViewer.reset();
    ridgemap::bench::theFile.reset();
    benchmark::Shutdown();
    return 0;
}
