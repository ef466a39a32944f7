// Loading scans from real files on disk: the four formats, the pyramid, and every way a file
// can fail, each ending in its Japanese message with nothing loaded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "scan_files.hpp"
#include "session/messages.hpp"
#include "ui/scanloader.hpp"

namespace ridgemap::test {
namespace {

using ui::ScanError;
using ui::ScanImage;

// Each test gets a fixture of its own, and so a fresh temporary folder that is deleted with it.
// File names need to be unique within one test alone.
class ScanLoad : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test writes to a folder that was
    // not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Gives a borrowed pointer into the result's shared_ptr, or null when the result holds a failure.
// The pointer is good while the result lives, so a test that reads through it must first keep the
// result in a variable.
const ScanImage* scanOf(const ui::ScanLoadResult& result) {
    const auto* scan = std::get_if<std::shared_ptr<const ScanImage>>(&result);
    return scan ? scan->get() : nullptr;
}

// Writes each source with a known format, loads it back and compares sampled pixels with the
// source. The format is handed to the writer separately from the name, which is how PNG bytes end
// up under a .jpg name.
TEST_F(ScanLoad, ReadsTheFourFormatsPixelForPixel) {
    // JPEG keeps a smooth picture within a few steps; the others keep every pixel.
    QImage smooth(97, 61, QImage::Format_RGB32);
    // The gradients peak at 2 * 96 + 20 = 212 and 3 * 60 + 30 = 210, so no channel passes 255,
    // where qRgb would wrap it and put a hard edge into the picture meant for JPEG.
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 97; ++x) smooth.setPixel(x, y, qRgb(2 * x + 20, 3 * y + 30, 128));
    }
    const QImage sharp = testPattern(97, 61);
    const struct {
        const char* format;
        const char* name;
        // A reference, so smooth and sharp have to outlive the table.
        const QImage& source;
        int tolerance;  // per channel
    } cases[] = {
        {"png", "sheet.png", sharp, 0},
        {"bmp", "sheet.bmp", sharp, 0},
        {"tiff", "sheet.tif", sharp, 0},
        {"jpeg", "sheet.jpg", smooth, 6},
        // The content decides, not the name.
        {"png", "png-named.jpg", sharp, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& source = c.source;
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeImage(source, file, c.format));
        const ui::ScanLoadResult result = ui::loadScan(file);
        const ScanImage* scan = scanOf(result);
        // The streamed part is evaluated only when the assertion fails. On success the variant
        // holds a scan, and this std::get would throw.
        ASSERT_NE(scan, nullptr) << std::get<ui::ScanFailure>(result).message.text;
        EXPECT_EQ(scan->format, QByteArray(c.format));
        EXPECT_EQ(scan->size, QSize(97, 61));
        EXPECT_EQ(scan->path, file);
        const QImage& full = scan->levels.at(0).image;
        // The size is settled fatally before the pixel reads below, which need their points to lie
        // inside the image.
        ASSERT_EQ(full.size(), QSize(97, 61));
        // The first and the last pixel show a shifted or cut picture; the other two, in the middle
        // and off the diagonal, show swapped axes or rows in the wrong order.
        for (const QPoint at : {QPoint(0, 0), QPoint(96, 60), QPoint(48, 30), QPoint(13, 57)}) {
            SCOPED_TRACE(testing::Message() << at.x() << ", " << at.y());
            const QRgb want = source.pixel(at);
            const QRgb got = full.pixel(at);
            EXPECT_NEAR(qRed(got), qRed(want), c.tolerance);
            EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance);
            EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance);
        }
    }
}

// Sides halve rounding up: 601 x 403 gives 301 x 202, then 151 x 101. The first of these still has
// a side over 256, so a second reduced level is expected, and nothing after it.
TEST_F(ScanLoad, LevelsAreTwoByTwoMeansDownToTheSmallestSize) {
    // Black and white pixels in a checkerboard of single pixels with one red 2 x 2 block; the
    // odd last column and row are means of the pixels there are.
    QImage source(601, 403, QImage::Format_RGB32);
    // Black where x + y is even. A full 2 x 2 block then holds two black and two white pixels,
    // whose mean of 127.5 is expected to round up to 128.
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            source.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    // The block starts at even coordinates, so it fills exactly one half-size pixel, (10 / 2, 20 /
    // 2) = (5, 10). Started at odd ones it would be spread over four and no pure red would be
    // left.
    for (const QPoint p : {QPoint(10, 20), QPoint(11, 20), QPoint(10, 21), QPoint(11, 21)}) {
        source.setPixel(p, qRgb(255, 0, 0));
    }
    const QString file = path(QStringLiteral("checker.png"));
    ASSERT_TRUE(writeImage(source, file, "png"));
    const ui::ScanLoadResult result = ui::loadScan(file);
    const ScanImage* scan = scanOf(result);
    ASSERT_NE(scan, nullptr);

    // Fatal, because the lines below index levels 1 and 2 directly.
    ASSERT_EQ(scan->levels.size(), 3u);
    EXPECT_EQ(scan->levels[1].shift, 1);
    EXPECT_EQ(scan->levels[1].image.size(), QSize(301, 202));
    EXPECT_EQ(scan->levels[2].shift, 2);
    EXPECT_EQ(scan->levels[2].image.size(), QSize(151, 101));  // both sides at most 256
    const QImage& half = scan->levels[1].image;
    EXPECT_EQ(half.format(), QImage::Format_RGB32);
    EXPECT_EQ(half.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(half.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(half.pixel(200, 100), qRgb(128, 128, 128));
    // Column 600 is white on odd rows: the last half column repeats it.
    EXPECT_EQ(half.pixel(300, 0), qRgb(128, 128, 128));
    // Row 402 is black at even columns: the last half row is that row twice.
    EXPECT_EQ(half.pixel(0, 201), qRgb(128, 128, 128));
    // Pixel (2, 5) covers half pixels (4..5, 10..11), of which (5, 10) is red. Red is (255 + 3 *
    // 128) / 4 = 159.75, rounded to 160; green and blue are 3 * 128 / 4 = 96.
    EXPECT_EQ(scan->levels[2].image.pixel(2, 5),
              qRgb(160, 96, 96));  // a red half pixel, three grey
}

// As the budget shrinks, the reduced levels first lose colour depth, beginning with the largest,
// and then the half level is left out. The full-size image stays at level 0 throughout.
TEST_F(ScanLoad, PyramidStaysWithinItsBudget) {
    const QImage source = testPattern(1024, 1024);
    const QString file = path(QStringLiteral("big.png"));
    ASSERT_TRUE(writeImage(source, file, "png"));
    // The exact sums are 1,310,720, then 786,432, then 655,360 and last 262,144 bytes, each under
    // its budget and the richer choice before it over it. For the last row even the half level
    // alone in 16 bits, 524,288 bytes, is more than 300,000.
    const struct {
        qint64 budget;
        int firstShift;
        std::vector<QImage::Format> formats;
    } cases[] = {
        // 512^2 x 4 + 256^2 x 4 = 1.25 MB in 32 bits.
        {2'000'000, 1, {QImage::Format_RGB32, QImage::Format_RGB32}},
        // The half level in 16 bits: 512 KB + 256 KB.
        {800'000, 1, {QImage::Format_RGB16, QImage::Format_RGB32}},
        // All 16 bits: 512 KB + 128 KB.
        {700'000, 1, {QImage::Format_RGB16, QImage::Format_RGB16}},
        // From a quarter on: 256 KB.
        {300'000, 2, {QImage::Format_RGB32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget);
        ui::ScanLoadOptions options;
        options.levelBudget = c.budget;
        const ui::ScanLoadResult result = ui::loadScan(file, options);
        const ScanImage* scan = scanOf(result);
        ASSERT_NE(scan, nullptr);
        // The extra level is the decoded image itself, which comes first and is not listed in the
        // table.
        ASSERT_EQ(scan->levels.size(), c.formats.size() + 1);
        // The decoded image is taken off the total, as the budget covers the reduced levels alone.
        EXPECT_LE(scan->heldBytes() - scan->decodedBytes, c.budget);
        for (std::size_t i = 0; i < c.formats.size(); ++i) {
            const ui::ScanLevel& level = scan->levels[i + 1];
            EXPECT_EQ(level.shift, c.firstShift + static_cast<int>(i));
            EXPECT_EQ(level.image.format(), c.formats[i]);
            const int side = 1024 >> level.shift;
            EXPECT_EQ(level.image.size(), QSize(side, side));
        }
        // A quarter level is the mean of 4 x 4 blocks, however it was made.
        const ui::ScanLevel& last = scan->levels.back();
        // An exact mean can be compared only in 32 bits, since RGB16 keeps five or six bits a
        // channel. The row with both levels in 16 bits is passed over here. Pixel (7, 9) of a
        // quarter level stands for the block at (28, 36).
        if (last.image.format() == QImage::Format_RGB32 && last.shift == 2) {
            EXPECT_EQ(last.image.pixel(7, 9), blockMean(source, QRect(28, 36, 4, 4)));
        }
        // The zoom picks the smallest level with a pixel per screen pixel.
        EXPECT_EQ(scan->levelFor(1.0).shift, 0);
        // At 0.3 the half level has 0.5 pixels per scan pixel, which is enough, while the quarter
        // level has 0.25, which is too few. Where the half level was left out, the choice falls
        // back to the full image.
        EXPECT_EQ(scan->levelFor(0.3).shift, c.firstShift == 1 ? 1 : 0);
        EXPECT_EQ(scan->levelFor(0.01).shift, scan->levels.back().shift);
    }
}

// 300 pixels a side is over 256, so there is a reduced level and levels[1] can be read. Grey stays
// grey at both levels; a paletted scan keeps its palette at full size.
TEST_F(ScanLoad, GreyAndPalettedScansKeepTheirSizeAndDraw) {
    QImage grey = testPattern(300, 300).convertToFormat(QImage::Format_Grayscale8);
    const QString greyFile = path(QStringLiteral("grey.png"));
    ASSERT_TRUE(writeImage(grey, greyFile, "png"));
    const ui::ScanLoadResult g = ui::loadScan(greyFile);
    ASSERT_NE(scanOf(g), nullptr);
    EXPECT_EQ(scanOf(g)->levels[0].image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(scanOf(g)->levels[1].image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(scanOf(g)->levels[0].image.pixel(17, 33), grey.pixel(17, 33));

    QImage paletted = testPattern(300, 300).convertToFormat(QImage::Format_Indexed8);
    const QString palettedFile = path(QStringLiteral("paletted.bmp"));
    ASSERT_TRUE(writeImage(paletted, palettedFile, "bmp"));
    const ui::ScanLoadResult p = ui::loadScan(palettedFile);
    ASSERT_NE(scanOf(p), nullptr);
    EXPECT_EQ(scanOf(p)->levels[0].image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(scanOf(p)->levels[0].image.pixel(17, 33), paletted.pixel(17, 33));
    // Palette indices cannot be averaged, so the expected mean is taken from the colours after
    // conversion to 32 bits. pixel() gives a colour for any format, so the level's own format does
    // not matter here.
    EXPECT_EQ(scanOf(p)->levels[1].image.pixel(0, 0),
              blockMean(paletted.convertToFormat(QImage::Format_RGB32), QRect(0, 0, 2, 2)));
}

// Builds good bytes in memory, spoils them in several ways, and checks the kind and the whole
// message for each. The good bytes are loaded at the end as the counter-check.
TEST_F(ScanLoad, BadFilesEndInTheirMessage) {
    const QImage source = testPattern(200, 150);
    std::map<std::string, QByteArray> bytes;
    for (const char* format : {"png", "jpeg", "tiff", "bmp", "ppm"}) {
        bytes[format] = encodeImage(source, format);
        // An empty array would turn the cuts below into empty files, and damaged() would write
        // outside it.
        ASSERT_FALSE(bytes[format].isEmpty()) << format;
    }
    // Takes its argument by value, so the bytes kept in the map stay whole for the check at the
    // end. It overwrites 64 bytes from a third of the way in and keeps the length, which needs
    // about 96 bytes or more.
    const auto damaged = [](QByteArray b) {
        for (qsizetype i = b.size() / 3; i < b.size() / 3 + 64; ++i) b[i] = static_cast<char>(0x5a);
        return b;
    };
    const struct {
        const char* name;
        QByteArray content;
        // Damaged is expected once the content can be recognised, even from the 20 bytes of
        // cut-header.png, which still hold the whole PNG signature. Content that matches none of
        // the four formats, or is empty, is UnknownFormat.
        ScanError kind;
    } cases[] = {
        {"cut.png", bytes["png"].left(bytes["png"].size() / 2), ScanError::Damaged},
        {"cut-header.png", bytes["png"].left(20), ScanError::Damaged},
        {"damaged.png", damaged(bytes["png"]), ScanError::Damaged},
        {"cut.jpg", bytes["jpeg"].left(bytes["jpeg"].size() * 3 / 4), ScanError::Damaged},
        {"damaged.jpg", damaged(bytes["jpeg"]), ScanError::Damaged},
        {"cut.tif", bytes["tiff"].left(bytes["tiff"].size() / 2), ScanError::Damaged},
        {"cut.bmp", bytes["bmp"].left(bytes["bmp"].size() - 600), ScanError::Damaged},
        {"empty.png", QByteArray(), ScanError::UnknownFormat},
        {"text.png", QByteArray("35.4500 136.3730\r\n"), ScanError::UnknownFormat},
        // A format Qt reads but scans do not come in.
        {"sheet.ppm", bytes["ppm"], ScanError::UnknownFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.content), c.content.size());
        // Closing flushes the bytes; without it the loader could read a file shorter than the case
        // intends.
        f.close();
        const ui::ScanLoadResult result = ui::loadScan(file);
        const auto* failure = std::get_if<ui::ScanFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->kind, c.kind);
        const QString shown = QDir::toNativeSeparators(file);
        // The table holds just two kinds, so one condition is enough. A row of another kind needs
        // its own text here.
        const QString text =
            c.kind == ScanError::Damaged
                ? QStringLiteral("画像ファイルが壊れているか、途中で切れています：")
                : QStringLiteral(
                      "画像の形式が分かりません（PNG、JPEG、TIFF、BMP "
                      "が読めます）：");
        EXPECT_EQ(QString::fromStdString(failure->message.text), text + shown);
        EXPECT_EQ(failure->message.title, "スキャン画像");
    }

    // The whole files read, which shows the cut and damaged ones failed for what was done to
    // them.
    for (const char* format : {"png", "jpeg", "tiff", "bmp"}) {
        const QString file = path(QStringLiteral("whole.") + QString::fromLatin1(format));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes[format]);
        f.close();
        // The result is a temporary that lives to the end of this statement, long enough to
        // compare the pointer with null but not to keep it.
        EXPECT_NE(scanOf(ui::loadScan(file)), nullptr) << format;
    }
}

// The folder is there and has a valid path, so testing for existence alone would not give
// CannotOpen for it.
TEST_F(ScanLoad, MissingFilesAndFoldersCannotBeOpened) {
    for (const QString& file : {path(QStringLiteral("none.png")), dir.path()}) {
        const ui::ScanLoadResult result = ui::loadScan(file);
        const auto* failure = std::get_if<ui::ScanFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->kind, ScanError::CannotOpen);
        EXPECT_EQ(
            QString::fromStdString(failure->message.text),
            QStringLiteral("画像ファイルを開けませんでした：") + QDir::toNativeSeparators(file));
    }
}

// Getting TooLarge rather than Damaged from a file without pixels shows that the size is judged
// from the header, before any decoding.
TEST_F(ScanLoad, ImagesTooLargeForMemoryAreRefusedBeforeDecoding) {
    // A PNG header for 60,000 x 50,000 pixels (12 GB as 32 bits) and no pixels after it.
    const QString file = path(QStringLiteral("huge.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngHeader(60000, 50000));
    f.close();
    ui::ScanLoadOptions options;
    // The LL matters: 4 << 30 does not fit a 32-bit int. The limit is 4,294,967,296 bytes against
    // the 12,000,000,000 the image would take.
    options.memoryLimit = 4LL << 30;
    const ui::ScanLoadResult result = ui::loadScan(file, options);
    const auto* failure = std::get_if<ui::ScanFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, ScanError::TooLarge);
    EXPECT_EQ(QString::fromStdString(failure->message.text),
              QStringLiteral("画像が大きすぎて読み込めません（60000 × 50000 画素）：") +
                  QDir::toNativeSeparators(file));

    // Against the limit given: 1000 x 1000 pixels in 32 bits are 4 MB.
    const QString small = path(QStringLiteral("small.png"));
    ASSERT_TRUE(writeImage(testPattern(1000, 1000), small, "png"));
    // The limit has to cover the image and the whole level budget together. With 3,000,000 bytes
    // left over the budget the 4,000,000 of the image do not fit; with 5,000,000, further down,
    // they do.
    options.memoryLimit = options.levelBudget + 3'000'000;
    const ui::ScanLoadResult refused = ui::loadScan(small, options);
    ASSERT_TRUE(std::holds_alternative<ui::ScanFailure>(refused));
    EXPECT_EQ(std::get<ui::ScanFailure>(refused).kind, ScanError::TooLarge);
    options.memoryLimit = options.levelBudget + 5'000'000;
    EXPECT_NE(scanOf(ui::loadScan(small, options)), nullptr);
}

TEST_F(ScanLoad, ReportsProgressAndStopsWhenCancelled) {
    const QString file = path(QStringLiteral("progress.png"));
    ASSERT_TRUE(writeImage(testPattern(800, 600), file, "png"));
    std::vector<int> seen;
    ui::ScanLoadOptions options;
    options.progress = [&](int perMille) { seen.push_back(perMille); };
    ASSERT_NE(scanOf(ui::loadScan(file, options)), nullptr);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 1000);
    // Sorted, together with no two equal neighbours, means strictly rising: no value goes back or
    // is reported twice.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());

    // Cancelled while decoding, and while making the levels.
    for (const int at : {100, 950}) {
        SCOPED_TRACE(at);
        // Handed over by address, so it must outlive the load. Raising it from within the progress
        // callback stops the load at a known point and needs no timing.
        std::atomic<bool> cancel{false};
        ui::ScanLoadOptions stop;
        stop.cancel = &cancel;
        stop.progress = [&](int perMille) {
            // At least, not exactly, because the reports may step over the value itself.
            if (perMille >= at) cancel = true;
        };
        const ui::ScanLoadResult result = ui::loadScan(file, stop);
        const auto* failure = std::get_if<ui::ScanFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->kind, ScanError::Cancelled);
        EXPECT_EQ(
            QString::fromStdString(failure->message.text),
            QStringLiteral("画像の読み込みを中止しました：") + QDir::toNativeSeparators(file));
    }
}

// Noise compresses badly and the image has six million pixels, so the load lasts long enough to be
// seen busy and to be cancelled.
TEST_F(ScanLoad, LoaderWorksInTheBackgroundAndCanBeCancelled) {
    const QString file = path(QStringLiteral("background.png"));
    ASSERT_TRUE(writeImage(noisePattern(3000, 2000), file, "png"));
    ui::ScanLoader loader;
    std::shared_ptr<const ScanImage> loaded;
    std::vector<ScanError> failures;
    std::vector<int> progress;
    QObject::connect(&loader, &ui::ScanLoader::loaded,
                     [&](std::shared_ptr<const ScanImage> s) { loaded = std::move(s); });
    QObject::connect(&loader, &ui::ScanLoader::failed,
                     [&](const ui::ScanFailure& f) { failures.push_back(f.kind); });
    QObject::connect(&loader, &ui::ScanLoader::progress, [&](int p) { progress.push_back(p); });

    loader.start(file);
    EXPECT_TRUE(loader.busy());
    // qWaitFor runs the event loop while it waits, which lets the loader's signals arrive in this
    // thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded != nullptr; }, 20000));
    EXPECT_FALSE(loader.busy());
    EXPECT_EQ(loaded->size, QSize(3000, 2000));
    EXPECT_TRUE(failures.empty());
    ASSERT_FALSE(progress.empty());
    // The loader reports percent, unlike loadScan, which counts to 1000.
    EXPECT_EQ(progress.back(), 100);

    // Cancelled as soon as the first progress arrives.
    loaded.reset();
    progress.clear();
    QObject::connect(&loader, &ui::ScanLoader::progress, &loader, [&] { loader.cancel(); });
    loader.start(file);
    // Waits for the failure alone: a load that ran to its end in spite of the cancel would time
    // out here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 20000));
    EXPECT_EQ(failures, std::vector<ScanError>{ScanError::Cancelled});
    EXPECT_EQ(loaded, nullptr);
    EXPECT_FALSE(loader.busy());
}

// The first image is large and slow, the second tiny, so the second start comes while the first
// load is still running. Being replaced is silent: the first load reports neither a scan nor a
// failure.
TEST_F(ScanLoad, ANewLoadDropsTheOneBefore) {
    const QString first = path(QStringLiteral("first.png"));
    const QString second = path(QStringLiteral("second.png"));
    ASSERT_TRUE(writeImage(noisePattern(3000, 2000), first, "png"));
    ASSERT_TRUE(writeImage(testPattern(40, 30), second, "png"));
    ui::ScanLoader loader;
    std::vector<QString> loaded;
    int failures = 0;
    QObject::connect(&loader, &ui::ScanLoader::loaded,
                     [&](std::shared_ptr<const ScanImage> s) { loaded.push_back(s->path); });
    QObject::connect(&loader, &ui::ScanLoader::failed, [&] { ++failures; });
    loader.start(first);
    loader.start(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.empty(); }, 20000));
    // Gives a late signal from the dropped load the time to turn up before the counts are checked.
    QTest::qWait(50);
    EXPECT_EQ(loaded, std::vector<QString>{second});
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace ridgemap::test
