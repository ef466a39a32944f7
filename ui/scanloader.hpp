#pragma once
// Loading a scanned sheet: the decoded image and a pyramid of reduced levels, so that any zoom
// draws from a level at most twice its size. Decoding runs in a worker thread, reports its
// progress from the bytes the decoder has read, and stops at the next read once cancelled.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "session/messages.hpp"

namespace ridgemap::ui {

struct ScanLevel {
    QImage image;
    int shift = 0;  // a level pixel stands for 2^shift x 2^shift pixels of the scan
};

struct ScanImage {
    QString path;
    QByteArray format;              // "png", "jpeg", "tiff" or "bmp", from the file's content
    QSize size;                     // pixels of the scan
    qint64 decodedBytes = 0;        // the image as the decoder gave it
    std::vector<ScanLevel> levels;  // levels[0] is the scan itself, then smaller and smaller

    // The smallest level that still has at least one pixel per screen pixel at this zoom.
    [[nodiscard]] const ScanLevel& levelFor(double zoom) const;
    // Every level's pixels.
    [[nodiscard]] qint64 heldBytes() const;
};

enum class ScanError { CannotOpen, UnknownFormat, TooLarge, OutOfMemory, Damaged, Cancelled };

struct ScanFailure {
    ScanError kind = ScanError::CannotOpen;
    session::Message message;  // Japanese, naming the file, for the caller to show
};

using ScanLoadResult = std::variant<std::shared_ptr<const ScanImage>, ScanFailure>;

// The pyramid's share of the memory the scan may take beyond its decoded size.
inline constexpr qint64 kLevelBudgetBytes = 90LL * 1024 * 1024;

struct ScanLoadOptions {
    // The largest decoded image to take on; half the machine's memory unless set.
    qint64 memoryLimit = 0;
    qint64 levelBudget = kLevelBudgetBytes;
    // Levels stop once both sides are at most this many pixels.
    int smallestLevel = 256;
    const std::atomic<bool>* cancel = nullptr;
    // Per mille of the whole load, called from the loading thread whenever it grows.
    std::function<void(int)> progress;
};

[[nodiscard]] qint64 defaultMemoryLimit();

// Decodes and builds the pyramid in the calling thread. Never throws; every failure is a
// ScanFailure, and what it was given is left as it was.
[[nodiscard]] ScanLoadResult loadScan(const QString& path, const ScanLoadOptions& options = {});

// loadScan in a worker thread, one load at a time; results arrive as signals in the thread
// that owns the loader.
class ScanLoader : public QObject {
    Q_OBJECT
  public:
    explicit ScanLoader(QObject* parent = nullptr);
    ~ScanLoader() override;

    // Cancels a load still running (its result is dropped), then starts on path.
    void start(const QString& path);
    // Stops the load under way and drops its result, even one already waiting in the queue;
    // failed says Cancelled at once.
    void cancel();
    [[nodiscard]] bool busy() const { return worker_ != nullptr; }
    // Until the worker has returned, without running the event loop: its result stays queued
    // for the loop. For callers that must not run the loop, tests among them.
    void waitForWorker() const;
    void setMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }

  signals:
    void progress(int percent);
    void loaded(std::shared_ptr<const ScanImage> scan);
    void failed(const ridgemap::ui::ScanFailure& failure);  // Cancelled included

  private:
    void stopWorker();
    QThread* worker_ = nullptr;
    QString path_;  // of the load under way
    std::shared_ptr<std::atomic<bool>> cancel_;
    unsigned generation_ = 0;
    qint64 memoryLimit_ = 0;
};

}  // namespace ridgemap::ui
