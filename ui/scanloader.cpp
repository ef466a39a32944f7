#include "ui/scanloader.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageLogContext>
#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "ui/text.hpp"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace ridgemap::ui {

namespace msg = session::msg;

const ScanLevel& ScanImage::levelFor(double zoom) const {
    const ScanLevel* best = &levels.front();
    for (const ScanLevel& level : levels) {
        if (1.0 / static_cast<double>(1 << level.shift) >= zoom) best = &level;
    }
    return *best;
}

qint64 ScanImage::heldBytes() const {
    qint64 bytes = 0;
    for (const ScanLevel& level : levels) bytes += level.image.sizeInBytes();
    return bytes;
}

qint64 defaultMemoryLimit() {
#if defined(Q_OS_UNIX)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return static_cast<qint64>(pages) * pageSize / 2;
#endif
    return 2LL * 1024 * 1024 * 1024;
}

namespace {

// The file as the decoder sees it: every read first looks at the cancel flag, so a cancelled
// load ends at the decoder's next read, and the bytes read so far are the decoding's progress.
class WatchedFile final : public QIODevice {
  public:
    WatchedFile(QFile& file, const std::atomic<bool>* cancel, std::function<void(qint64)> read)
        : file_(file), cancel_(cancel), read_(std::move(read)) {}

    bool open(OpenMode mode) override { return QIODevice::open(mode | QIODevice::Unbuffered); }
    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return file_.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }
    [[nodiscard]] bool cancelled() const { return cancel_ && cancel_->load(); }
    // The decoder asked for bytes past the end of the file.
    [[nodiscard]] bool readPastEnd() const { return pastEnd_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (cancelled()) return -1;
        const qint64 n = file_.read(data, maxSize);
        if (n < maxSize) pastEnd_ = true;
        if (read_) read_(file_.pos());
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QFile& file_;
    const std::atomic<bool>* cancel_;
    std::function<void(qint64)> read_;
    bool pastEnd_ = false;
};

// Qt's JPEG reader fills a truncated or damaged file with grey and reports success; it only
// says so in a warning of its logging category. The loading thread listens for those.
thread_local bool* jpegWarned = nullptr;
QtMessageHandler previousHandler = nullptr;

void watchingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (jpegWarned && type == QtWarningMsg && context.category &&
        std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
        *jpegWarned = true;
    }
    if (previousHandler) previousHandler(type, context, text);
}

void watchJpegWarnings() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(watchingHandler); });
}

class JpegWarningScope {
  public:
    explicit JpegWarningScope(bool* flag) { jpegWarned = flag; }
    ~JpegWarningScope() { jpegWarned = nullptr; }
    JpegWarningScope(const JpegWarningScope&) = delete;
    JpegWarningScope& operator=(const JpegWarningScope&) = delete;
};

qint64 imageBytes(QSize size, QImage::Format format) {
    const int bits = format == QImage::Format_Invalid
                         ? 32
                         : static_cast<int>(QImage::toPixelFormat(format).bitsPerPixel());
    const qint64 bytesPerLine = (static_cast<qint64>(size.width()) * bits + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

// The formats drawn as they are: 8-bit channels, a palette or a bit per pixel. Alpha is kept
// premultiplied, which the painter draws without converting.
QImage::Format drawableFormat(QImage::Format format, bool hasAlpha) {
    switch (format) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_Grayscale8:
        case QImage::Format_Indexed8:
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_RGB888:
            return format;
        case QImage::Format_Grayscale16:
            return QImage::Format_Grayscale8;
        default:
            return hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }
}

bool isGrey(QImage::Format format) {
    return format == QImage::Format_Grayscale8;
}

struct LevelPlan {
    int firstShift = 1;
    std::vector<QImage::Format> formats;  // one per level from firstShift on
};

QSize levelSize(QSize full, int shift) {
    const int unit = 1 << shift;
    return {(full.width() + unit - 1) / unit, (full.height() + unit - 1) / unit};
}

// Full 32-bit levels from a half on add a third of a 32-bit scan: 132 MB at 11,000 x 9,000.
// The half level in 16 bits halves its share, which brings that scan to 82.5 MB; the smaller
// levels stay in 32 bits, as they are drawn at the widest range of zooms. Only when even that
// does not fit does the pyramid start at a quarter.
LevelPlan planLevels(QSize full, bool grey, qint64 budget, int smallest) {
    for (int first = 1; first < 30; ++first) {
        std::vector<QSize> sizes;
        for (int shift = first;; ++shift) {
            const QSize s = levelSize(full, shift);
            sizes.push_back(s);
            if ((s.width() <= smallest && s.height() <= smallest) || shift >= 30) break;
        }
        const int variants = grey ? 1 : 3;
        for (int variant = 0; variant < variants; ++variant) {
            LevelPlan plan{first, {}};
            qint64 total = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                QImage::Format f = QImage::Format_Grayscale8;
                if (!grey) {
                    const bool sixteen = variant == 2 || (variant == 1 && i == 0);
                    f = sixteen ? QImage::Format_RGB16 : QImage::Format_RGB32;
                }
                plan.formats.push_back(f);
                total += imageBytes(sizes[i], f);
            }
            if (total <= budget) return plan;
        }
    }
    return {1, {}};
}

// The mean of two by two pixels, per 8-bit channel, rounded.
inline std::uint32_t mean4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sum = ((a >> shift) & 0xffu) + ((b >> shift) & 0xffu) +
                                  ((c >> shift) & 0xffu) + ((d >> shift) & 0xffu) + 2u;
        out |= (sum >> 2) << shift;
    }
    return out;
}

inline std::uint8_t mean4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return static_cast<std::uint8_t>((a + b + c + d + 2) / 4);
}

// One row of the next level from two rows: each pixel the mean of its two by two block. A
// missing last column repeats the one before.
template <class Pixel>
void halveRow(const Pixel* top, const Pixel* bottom, int width, Pixel* out) {
    const int half = (width + 1) / 2;
    for (int x = 0; x < half; ++x) {
        const int x0 = 2 * x;
        const int x1 = std::min(x0 + 1, width - 1);
        out[x] = mean4(top[x0], top[x1], bottom[x0], bottom[x1]);
    }
}

void storeRow(const std::uint32_t* row, int width, QImage& level, int y) {
    uchar* out = level.scanLine(y);
    if (level.format() == QImage::Format_RGB16) {
        auto* o = reinterpret_cast<std::uint16_t*>(out);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            o[x] = static_cast<std::uint16_t>(((p >> 8) & 0xf800u) | ((p >> 5) & 0x07e0u) |
                                              ((p >> 3) & 0x001fu));
        }
    } else {
        std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
    }
}

void storeRow(const std::uint8_t* row, int width, QImage& level, int y) {
    std::memcpy(level.scanLine(y), row, static_cast<std::size_t>(width));
}

// All levels in one pass over the scan: each row of a level waits for its pair, and the two
// make a row of the next level, kept in full precision whatever the level is stored in. A
// level left out of the pyramid still passes its rows on, so nothing of its size is held.
template <class Pixel>
class Cascade {
  public:
    // levels[shift] receives the rows of that level, or is null; index 0 is the scan itself.
    Cascade(std::vector<QImage*> levels, int width) : levels_(std::move(levels)) {
        const std::size_t n = levels_.size();
        widths_.resize(n);
        pending_.resize(n);
        hasPending_.assign(n, false);
        rows_.assign(n, 0);
        scratch_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            widths_[k] = width;
            pending_[k].resize(static_cast<std::size_t>(width));
            scratch_[k].resize(static_cast<std::size_t>((width + 1) / 2));
            width = (width + 1) / 2;
        }
    }

    void push(std::size_t k, const Pixel* row) {
        if (levels_[k]) storeRow(row, widths_[k], *levels_[k], rows_[k]);
        ++rows_[k];
        if (k + 1 >= levels_.size()) return;
        if (!hasPending_[k]) {
            std::copy_n(row, widths_[k], pending_[k].data());
            hasPending_[k] = true;
            return;
        }
        hasPending_[k] = false;
        halveRow(pending_[k].data(), row, widths_[k], scratch_[k].data());
        push(k + 1, scratch_[k].data());
    }

    // An odd last row makes the last row of the next level alone.
    void finish() {
        for (std::size_t k = 0; k + 1 < levels_.size(); ++k) {
            if (!hasPending_[k]) continue;
            hasPending_[k] = false;
            halveRow(pending_[k].data(), pending_[k].data(), widths_[k], scratch_[k].data());
            push(k + 1, scratch_[k].data());
        }
    }

  private:
    std::vector<QImage*> levels_;
    std::vector<int> widths_;
    std::vector<std::vector<Pixel>> pending_;
    std::vector<bool> hasPending_;
    std::vector<int> rows_;
    std::vector<std::vector<Pixel>> scratch_;
};

// A band of rows of the scan as opaque 32-bit pixels, laid over white where it has alpha.
QImage band32(const QImage& src, int y, int rows) {
    const QImage::Format f = src.format();
    QImage view(src.constScanLine(y), src.width(), rows, src.bytesPerLine(), f);
    if (f == QImage::Format_RGB32) return view;
    if (!src.colorTable().isEmpty()) view.setColorTable(src.colorTable());
    QImage band = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (band.isNull() || !band.hasAlphaChannel()) return band;
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<std::uint32_t*>(band.scanLine(r));
        for (int x = 0; x < band.width(); ++x) {
            const std::uint32_t p = line[x];
            const std::uint32_t white = 255u - (p >> 24);
            line[x] = 0xff000000u | ((((p >> 16) & 0xffu) + white) << 16) |
                      ((((p >> 8) & 0xffu) + white) << 8) | ((p & 0xffu) + white);
        }
    }
    return band;
}

enum class Step { Done, Cancelled, OutOfMemory };

Step buildLevels(const QImage& scan, std::vector<QImage*> levels, const std::atomic<bool>* cancel,
                 const std::function<void(int)>& rowsDone) {
    constexpr int kBandRows = 64;
    if (isGrey(scan.format())) {
        Cascade<std::uint8_t> cascade(std::move(levels), scan.width());
        for (int y = 0; y < scan.height(); ++y) {
            if (y % kBandRows == 0) {
                if (cancel && cancel->load()) return Step::Cancelled;
                if (rowsDone) rowsDone(y);
            }
            cascade.push(0, scan.constScanLine(y));
        }
        cascade.finish();
        return Step::Done;
    }
    Cascade<std::uint32_t> cascade(std::move(levels), scan.width());
    for (int y = 0; y < scan.height(); y += kBandRows) {
        if (cancel && cancel->load()) return Step::Cancelled;
        if (rowsDone) rowsDone(y);
        const int rows = std::min(kBandRows, scan.height() - y);
        const QImage band = band32(scan, y, rows);
        if (band.isNull()) return Step::OutOfMemory;
        for (int r = 0; r < rows; ++r) {
            cascade.push(0, reinterpret_cast<const std::uint32_t*>(band.constScanLine(r)));
        }
    }
    cascade.finish();
    return Step::Done;
}

ScanFailure failure(ScanError kind, const QString& path, QSize size = {}) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
        case ScanError::CannotOpen:
            return {kind, msg::scanCannotOpen(utf8(shown))};
        case ScanError::UnknownFormat:
            return {kind, msg::scanUnknownFormat(utf8(shown))};
        case ScanError::TooLarge:
            return {kind, msg::scanTooLarge(utf8(shown), size.width(), size.height())};
        case ScanError::OutOfMemory:
            return {kind, msg::scanOutOfMemory(utf8(shown))};
        case ScanError::Damaged:
            return {kind, msg::scanDamaged(utf8(shown))};
        case ScanError::Cancelled:
            break;
    }
    return {ScanError::Cancelled, msg::scanCancelled(utf8(shown))};
}

// Share of the progress the decoding takes; the levels take the rest.
constexpr int kDecodePerMille = 900;

// The progress in per mille, told only when it grows.
class Progress {
  public:
    explicit Progress(const std::function<void(int)>& tell) : tell_(tell) {}
    void operator()(int perMille) {
        if (tell_ && perMille > last_) {
            last_ = perMille;
            tell_(perMille);
        }
    }

  private:
    const std::function<void(int)>& tell_;
    int last_ = -1;
};

struct Decoded {
    QImage image;
    QByteArray format;
};

// The largest decoded image that leaves the pyramid its share of the memory limit.
bool tooLarge(QSize size, QImage::Format format, qint64 limit, const ScanLoadOptions& options) {
    return imageBytes(size, format) > limit - options.levelBudget;
}

// The image of one of the four formats, within the memory limit, and whole: Qt's JPEG reader
// fills a damaged file with grey and only warns, and its BMP reader reads rows past the end of
// a file cut short, so both are caught here.
std::variant<Decoded, ScanFailure> decode(const QString& path, WatchedFile& device,
                                          const ScanLoadOptions& options) {
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "tiff" && format != "bmp") {
        if (device.cancelled()) return failure(ScanError::Cancelled, path);
        return failure(ScanError::UnknownFormat, path);
    }

    const qint64 limit = options.memoryLimit > 0 ? options.memoryLimit : defaultMemoryLimit();
    const QSize announced = reader.size();
    if (announced.isValid() && tooLarge(announced, reader.imageFormat(), limit, options)) {
        return failure(ScanError::TooLarge, path, announced);
    }
    // Qt refuses images over 256 MB unless told otherwise; ours are bounded above instead.
    reader.setAllocationLimit(static_cast<int>(std::min<qint64>(limit >> 20, 1 << 30)) + 1);
    reader.setAutoTransform(true);

    QImage image;
    bool jpegWarning = false;
    bool read = false;
    {
        watchJpegWarnings();
        const JpegWarningScope scope(&jpegWarning);
        read = reader.read(&image);
    }
    if (device.cancelled()) return failure(ScanError::Cancelled, path);
    if (!read || image.isNull()) {
        // A size the header did not tell may be known once the reader has tried.
        if (!announced.isValid()) {
            const QSize size = reader.size();
            if (size.isValid() && tooLarge(size, reader.imageFormat(), limit, options)) {
                return failure(ScanError::TooLarge, path, size);
            }
        }
        return failure(ScanError::Damaged, path);
    }
    if (jpegWarning || (format == "bmp" && device.readPastEnd())) {
        return failure(ScanError::Damaged, path);
    }
    return Decoded{std::move(image), format};
}

// The levels below the scan, in the formats the budget allows, made in one pass over it and
// added to scan after levels[0], the scan itself.
Step addLevels(ScanImage& scan, const ScanLoadOptions& options, Progress& report) {
    const QImage& image = scan.levels.front().image;
    const QSize full = image.size();
    const LevelPlan plan = planLevels(full, isGrey(image.format()), options.levelBudget,
                                      std::max(options.smallestLevel, 1));
    std::vector<QImage> made;
    made.reserve(plan.formats.size());
    for (std::size_t i = 0; i < plan.formats.size(); ++i) {
        made.emplace_back(levelSize(full, plan.firstShift + static_cast<int>(i)), plan.formats[i]);
        if (made.back().isNull()) return Step::OutOfMemory;
    }
    std::vector<QImage*> targets(static_cast<std::size_t>(plan.firstShift) + made.size(), nullptr);
    for (std::size_t i = 0; i < made.size(); ++i) {
        targets[static_cast<std::size_t>(plan.firstShift) + i] = &made[i];
    }
    const int rows = std::max(full.height(), 1);
    const Step step = buildLevels(image, std::move(targets), options.cancel, [&](int y) {
        report(kDecodePerMille + y * (1000 - kDecodePerMille) / rows);
    });
    if (step != Step::Done) return step;
    for (std::size_t i = 0; i < made.size(); ++i) {
        scan.levels.push_back({std::move(made[i]), plan.firstShift + static_cast<int>(i)});
    }
    return Step::Done;
}

ScanLoadResult loadScanOrThrow(const QString& path, const ScanLoadOptions& options) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return failure(ScanError::CannotOpen, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(ScanError::CannotOpen, path);

    Progress report(options.progress);
    const qint64 fileSize = std::max<qint64>(file.size(), 1);
    WatchedFile device(file, options.cancel, [&](qint64 pos) {
        report(static_cast<int>(std::min<qint64>(pos, fileSize) * kDecodePerMille / fileSize));
    });
    device.open(QIODevice::ReadOnly);
    report(0);
    std::variant<Decoded, ScanFailure> decoded = decode(path, device, options);
    if (auto* failed = std::get_if<ScanFailure>(&decoded)) return std::move(*failed);
    device.close();
    file.close();

    // Moved, not copied: the conversion below works in place only on an image held once.
    QImage image = std::move(std::get<Decoded>(decoded).image);
    auto scan = std::make_shared<ScanImage>();
    scan->path = path;
    scan->format = std::get<Decoded>(decoded).format;
    scan->size = image.size();
    scan->decodedBytes = image.sizeInBytes();

    const QImage::Format drawn = drawableFormat(image.format(), image.hasAlphaChannel());
    if (drawn != image.format()) {
        // In place where the depth does not grow, so no second copy of the scan is held.
        image.convertTo(drawn);
        if (image.isNull()) return failure(ScanError::OutOfMemory, path);
    }
    scan->levels.push_back({std::move(image), 0});
    const Step step = addLevels(*scan, options, report);
    if (step == Step::Cancelled) return failure(ScanError::Cancelled, path);
    if (step == Step::OutOfMemory) return failure(ScanError::OutOfMemory, path);
    report(1000);
    return std::shared_ptr<const ScanImage>(std::move(scan));
}

}  // namespace

ScanLoadResult loadScan(const QString& path, const ScanLoadOptions& options) {
    try {
        return loadScanOrThrow(path, options);
    } catch (const std::bad_alloc&) {
        return failure(ScanError::OutOfMemory, path);
    }
}

ScanLoader::ScanLoader(QObject* parent) : QObject(parent) {}

ScanLoader::~ScanLoader() {
    stopWorker();
}

void ScanLoader::stopWorker() {
    if (!worker_) return;
    cancel_->store(true);
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
}

void ScanLoader::waitForWorker() const {
    if (worker_) worker_->wait();
}

void ScanLoader::cancel() {
    if (!worker_) return;
    // A result already on its way is dropped with the load: whoever cancelled may have moved on
    // to another scan, or to none, before the queue is run.
    ++generation_;
    stopWorker();
    emit failed(failure(ScanError::Cancelled, path_));
}

void ScanLoader::start(const QString& path) {
    stopWorker();
    path_ = path;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    const unsigned generation = ++generation_;
    ScanLoadOptions options;
    options.memoryLimit = memoryLimit_;
    options.cancel = cancel_.get();
    auto cancel = cancel_;  // keeps the flag alive as long as the worker
    options.progress = [this, generation](int perMille) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, perMille] {
                if (generation == generation_) emit progress(perMille / 10);
            },
            Qt::QueuedConnection);
    };
    worker_ = QThread::create([this, path, options, cancel, generation] {
        ScanLoadResult result = loadScan(path, options);
        QMetaObject::invokeMethod(
            this,
            [this, generation, result = std::move(result)] {
                if (generation != generation_) return;
                // The worker has returned: it can go before the signal's receivers run.
                if (worker_) {
                    worker_->wait();
                    delete worker_;
                    worker_ = nullptr;
                }
                if (const auto* scan = std::get_if<std::shared_ptr<const ScanImage>>(&result)) {
                    emit loaded(*scan);
                } else {
                    emit failed(std::get<ScanFailure>(result));
                }
            },
            Qt::QueuedConnection);
    });
    worker_->start();
}

}  // namespace ridgemap::ui
