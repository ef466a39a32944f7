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

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace ridgemap::ui {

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

inline std::uint32_t mean4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                           int shift) {
    return (((a >> shift) & 0xffu) + ((b >> shift) & 0xffu) + ((c >> shift) & 0xffu) +
            ((d >> shift) & 0xffu) + 2u) >>
           2;
}

// One row of a level from two rows of premultiplied 32-bit pixels: each pixel the mean of its
// two by two block, laid over white. A missing last column or row repeats the one before.
void halveRow(const std::uint32_t* top, const std::uint32_t* bottom, int srcWidth, uchar* out,
              QImage::Format format) {
    const int width = (srcWidth + 1) / 2;
    for (int x = 0; x < width; ++x) {
        const int x0 = 2 * x;
        const int x1 = std::min(x0 + 1, srcWidth - 1);
        const std::uint32_t p[4] = {top[x0], top[x1], bottom[x0], bottom[x1]};
        const std::uint32_t a = mean4(p[0], p[1], p[2], p[3], 24);
        const std::uint32_t white = 255u - a;
        const std::uint32_t r = mean4(p[0], p[1], p[2], p[3], 16) + white;
        const std::uint32_t g = mean4(p[0], p[1], p[2], p[3], 8) + white;
        const std::uint32_t b = mean4(p[0], p[1], p[2], p[3], 0) + white;
        if (format == QImage::Format_RGB16) {
            const auto v =
                static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            std::memcpy(out + 2 * x, &v, 2);
        } else {
            const std::uint32_t v = 0xff000000u | (r << 16) | (g << 8) | b;
            std::memcpy(out + 4 * x, &v, 4);
        }
    }
}

void halveGreyRow(const uchar* top, const uchar* bottom, int srcWidth, uchar* out) {
    const int width = (srcWidth + 1) / 2;
    for (int x = 0; x < width; ++x) {
        const int x0 = 2 * x;
        const int x1 = std::min(x0 + 1, srcWidth - 1);
        out[x] = static_cast<uchar>((top[x0] + top[x1] + bottom[x0] + bottom[x1] + 2) / 4);
    }
}

// A band of rows of src as premultiplied 32-bit pixels, without a copy where it already is.
QImage band32(const QImage& src, int y, int rows) {
    const QImage::Format f = src.format();
    QImage view(src.constScanLine(y), src.width(), rows, src.bytesPerLine(), f);
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied) return view;
    if (!src.colorTable().isEmpty()) view.setColorTable(src.colorTable());
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

enum class Step { Done, Cancelled, OutOfMemory };

// The next level from src, a band of rows at a time so that converting src costs a band.
Step halve(const QImage& src, QImage& dst, const std::atomic<bool>* cancel,
           const std::function<void(int)>& rowsDone) {
    constexpr int kBandRows = 64;
    const bool grey = isGrey(src.format()) && isGrey(dst.format());
    for (int y = 0; y < src.height(); y += kBandRows) {
        if (cancel && cancel->load()) return Step::Cancelled;
        const int rows = std::min(kBandRows, src.height() - y);
        const QImage band = grey ? QImage() : band32(src, y, rows);
        if (!grey && band.isNull()) return Step::OutOfMemory;
        for (int r = 0; r < rows; r += 2) {
            const int r1 = std::min(r + 1, rows - 1);
            uchar* out = dst.scanLine((y + r) / 2);
            if (grey) {
                halveGreyRow(src.constScanLine(y + r), src.constScanLine(y + r1), src.width(), out);
            } else {
                halveRow(reinterpret_cast<const std::uint32_t*>(band.constScanLine(r)),
                         reinterpret_cast<const std::uint32_t*>(band.constScanLine(r1)),
                         src.width(), out, dst.format());
            }
        }
        if (rowsDone) rowsDone(y + rows);
    }
    return Step::Done;
}

ScanFailure failure(ScanError kind, const QString& path, QSize size = {}) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
        case ScanError::CannotOpen:
            return {kind, msg::scanCannotOpen(shown)};
        case ScanError::UnknownFormat:
            return {kind, msg::scanUnknownFormat(shown)};
        case ScanError::TooLarge:
            return {kind, msg::scanTooLarge(shown, size.width(), size.height())};
        case ScanError::OutOfMemory:
            return {kind, msg::scanOutOfMemory(shown)};
        case ScanError::Damaged:
            return {kind, msg::scanDamaged(shown)};
        case ScanError::Cancelled:
            break;
    }
    return {ScanError::Cancelled, msg::scanCancelled(shown)};
}

// Share of the progress the decoding takes; the levels take the rest.
constexpr int kDecodePerMille = 900;

ScanLoadResult loadScanOrThrow(const QString& path, const ScanLoadOptions& options) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return failure(ScanError::CannotOpen, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(ScanError::CannotOpen, path);

    int lastPerMille = -1;
    const auto report = [&](int perMille) {
        if (options.progress && perMille > lastPerMille) {
            lastPerMille = perMille;
            options.progress(perMille);
        }
    };
    const qint64 fileSize = std::max<qint64>(file.size(), 1);
    WatchedFile device(file, options.cancel, [&](qint64 pos) {
        report(static_cast<int>(std::min<qint64>(pos, fileSize) * kDecodePerMille / fileSize));
    });
    device.open(QIODevice::ReadOnly);
    report(0);

    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "tiff" && format != "bmp") {
        if (device.cancelled()) return failure(ScanError::Cancelled, path);
        return failure(ScanError::UnknownFormat, path);
    }

    const qint64 limit = options.memoryLimit > 0 ? options.memoryLimit : defaultMemoryLimit();
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (imageBytes(announced, reader.imageFormat()) > limit - options.levelBudget) {
            return failure(ScanError::TooLarge, path, announced);
        }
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
        if (!announced.isValid() && reader.size().isValid()) {
            const QSize size = reader.size();
            if (imageBytes(size, reader.imageFormat()) > limit - options.levelBudget) {
                return failure(ScanError::TooLarge, path, size);
            }
        }
        return failure(ScanError::Damaged, path);
    }
    // Qt's BMP reader, too, takes a file cut short for a whole one: it reads rows past the end.
    if (jpegWarning || (format == "bmp" && device.readPastEnd())) {
        return failure(ScanError::Damaged, path);
    }
    device.close();
    file.close();

    auto scan = std::make_shared<ScanImage>();
    scan->path = path;
    scan->format = format;
    scan->size = image.size();
    scan->decodedBytes = image.sizeInBytes();

    const QImage::Format drawn = drawableFormat(image.format(), image.hasAlphaChannel());
    if (drawn != image.format()) {
        // In place where the depth does not grow, so no second copy of the scan is held.
        image.convertTo(drawn);
        if (image.isNull()) return failure(ScanError::OutOfMemory, path);
    }

    const LevelPlan plan = planLevels(image.size(), isGrey(image.format()), options.levelBudget,
                                      std::max(options.smallestLevel, 1));
    const QSize full = image.size();
    scan->levels.push_back({std::move(image), 0});

    // Each level costs a quarter of the one before it; the progress counts rows of all.
    qint64 totalRows = 0;
    for (std::size_t i = 0; i < plan.formats.size(); ++i) {
        totalRows += levelSize(full, plan.firstShift + static_cast<int>(i) - 1).height();
    }
    qint64 rowsBefore = 0;
    for (std::size_t i = 0; i < plan.formats.size(); ++i) {
        const int shift = plan.firstShift + static_cast<int>(i);
        const QImage* from = &scan->levels.back().image;
        // A pyramid that starts at a quarter first halves into a scratch half level.
        QImage scratch;
        int fromShift = scan->levels.back().shift;
        while (fromShift < shift - 1) {
            QImage half(levelSize(full, fromShift + 1), QImage::Format_RGB32);
            if (half.isNull()) return failure(ScanError::OutOfMemory, path);
            if (halve(*from, half, options.cancel, {}) == Step::Cancelled) {
                return failure(ScanError::Cancelled, path);
            }
            scratch = std::move(half);
            from = &scratch;
            ++fromShift;
        }
        QImage level(levelSize(full, shift), plan.formats[i]);
        if (level.isNull()) return failure(ScanError::OutOfMemory, path);
        const qint64 rowsOfThis = from->height();
        const Step step = halve(*from, level, options.cancel, [&](int rows) {
            const qint64 done = rowsBefore + std::min<qint64>(rows, rowsOfThis);
            report(kDecodePerMille + static_cast<int>(done * (1000 - kDecodePerMille) /
                                                      std::max<qint64>(totalRows, 1)));
        });
        if (step == Step::Cancelled) return failure(ScanError::Cancelled, path);
        if (step == Step::OutOfMemory) return failure(ScanError::OutOfMemory, path);
        rowsBefore += rowsOfThis;
        scan->levels.push_back({std::move(level), shift});
    }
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

void ScanLoader::cancel() {
    if (cancel_) cancel_->store(true);
}

void ScanLoader::start(const QString& path) {
    stopWorker();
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
