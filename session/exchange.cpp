#include "session/exchange.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/csv.hpp"
#include "data/gpx.hpp"
#include "session/recordcheck.hpp"

namespace ridgemap::session {
namespace {

using data::Datum;
using data::LatLon;

// Within half a second the texts a point carries and its position say the same: the position
// is those texts' seconds taken through the datum and written to seven decimals. Further apart,
// the point was moved elsewhere or exported from a data file of the other datum.
constexpr double kSameSecondDegrees = 0.5 / 3600.0;

// Records decoded, converted and written, or points read and planned, this many at a time: one
// call of the decoder and of the datum conversion serves many, and the memory stays that of a
// few thousand points whatever the file's size.
constexpr std::size_t kBatch = 512;

std::optional<LatLon> positionOf(const data::Record& r) {
    const auto lat = core::strictNumber(r.latitude);
    const auto lon = core::strictNumber(r.longitude);
    if (!lat || !lon) return std::nullopt;
    return LatLon{core::DR(*lat), core::DR(*lon)};
}

// The points converted where they stand; an error's line is the 1-based number of the point.
data::Status convert(std::vector<LatLon>& points, Datum from, Datum to) {
    if (from == to || points.empty()) return {};
    auto converted = data::convertDatum(points, from, to);
    if (!converted) return converted.error();
    points = std::move(converted).value();
    return {};
}

std::unique_ptr<data::PointWriter> writerOf(ExchangeFormat format, data::ByteSink& out) {
    return format == ExchangeFormat::Gpx ? data::gpxWriter(out) : data::csvWriter(out);
}

// Only a text beyond ASCII can hold one of the JIS forms.
void fold(std::string& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return;
    }
    text = data::foldJisForms(text);
}

// An import's points, a batch at a time: their positions converted in one call, each point then
// made into the record it becomes and checked.
class Planner {
  public:
    Planner(Datum datum, const PlannedPointReceiver& receive) : datum_(datum), receive_(receive) {
        positions_.reserve(kBatch);
    }

    data::Status plan(std::vector<data::ExchangePoint>&& batch) {
        positions_.clear();
        for (const data::ExchangePoint& p : batch) positions_.push_back({p.latitude, p.longitude});
        if (data::Status s = convert(positions_, Datum::Jgd2000, datum_); !s) {
            data::Error e = s.error();
            if (e.line > 0 && static_cast<std::size_t>(e.line) <= batch.size()) {
                e.line = batch[static_cast<std::size_t>(e.line - 1)].line;
            }
            return e;
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            data::ExchangePoint& p = batch[i];
            const LatLon at = positions_[i];
            IncomingPoint in;
            // The record takes its name from the exact texts where there are some.
            in.source = {p.exact ? std::move(p.name) : p.name, p.latitude, p.longitude, p.line,
                         p.item};
            // Texts that do not say where the point now is give way to the position.
            if (p.exact) {
                const auto said = positionOf(*p.exact);
                if (!said || std::abs(said->latitude - at.latitude) > kSameSecondDegrees ||
                    std::abs(said->longitude - at.longitude) > kSameSecondDegrees) {
                    p.exact->latitude.clear();
                    p.exact->longitude.clear();
                }
            }
            in.record = data::recordOf(std::move(p), at.latitude, at.longitude);
            recheck(in);
            if (data::Status s = receive_(std::move(in)); !s) return s;
        }
        return {};
    }

  private:
    Datum datum_;
    const PlannedPointReceiver& receive_;
    std::vector<LatLon> positions_;
};

// Room for the points a file of this size holds at most, give or take: our GPX takes some
// 370 bytes a point and other programs' little less, CSV rows some 30 to 80. Room that is not
// filled costs no memory, only addresses; a plan that outgrows it would hold twice its size for
// the moment it moves.
std::size_t roomFor(ExchangeFormat format, std::uint64_t bytes) {
    const std::uint64_t perPoint = format == ExchangeFormat::Gpx ? 150 : 40;
    return static_cast<std::size_t>(std::min<std::uint64_t>(bytes / perPoint, 1u << 20));
}

// Batches of points on their way from the thread that reads the file to the one that plans
// them, a few at most, so the reading never runs far ahead of the plan.
class BatchQueue {
  public:
    using Batch = std::vector<data::ExchangePoint>;

    // False once the planning side stopped: then the reading stops too.
    bool push(Batch&& batch) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || waiting_.size() < kWaiting; });
        if (stopped_) return false;
        waiting_.push_back(std::move(batch));
        ready_.notify_one();
        return true;
    }
    // No more batches come.
    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }
    // No more batches are taken.
    void stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        room_.notify_one();
    }
    // The next batch; nullopt once the reading closed the queue and all were taken.
    std::optional<Batch> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
        if (waiting_.empty()) return std::nullopt;
        Batch batch = std::move(waiting_.front());
        waiting_.pop_front();
        room_.notify_one();
        return batch;
    }

  private:
    static constexpr std::size_t kWaiting = 2;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Batch> waiting_;
    bool closed_ = false, stopped_ = false;
};

// The file is read on a thread of its own while this one plans what it read: the parser and the
// checks of the records take about as long as each other, and side by side an import takes the
// time of the longer.
data::Result<std::vector<std::string>> planPoints(const data::ExchangeSource& source,
                                                  ExchangeFormat format, Datum datum,
                                                  data::TextEncoding encoding,
                                                  const PlannedPointReceiver& receive) {
    BatchQueue queue;
    std::optional<data::Result<std::vector<std::string>>> read;
    std::thread reading([&] {
        BatchQueue::Batch batch;
        batch.reserve(kBatch);
        const data::PointReceiver take = [&](data::ExchangePoint&& p) -> data::Status {
            batch.push_back(std::move(p));
            if (batch.size() < kBatch) return {};
            if (!queue.push(std::move(batch))) return data::Error(data::ErrorKind::WriteFailed);
            batch = {};
            batch.reserve(kBatch);
            return {};
        };
        read = format == ExchangeFormat::Gpx ? data::readGpxPoints(source, take, encoding)
                                             : data::readCsvPoints(source, take, encoding);
        if (*read && !batch.empty()) static_cast<void>(queue.push(std::move(batch)));
        queue.close();
    });
    Planner planner(datum, receive);
    data::Status planned;
    while (auto batch = queue.pop()) {
        planned = planner.plan(std::move(*batch));
        if (!planned) {
            queue.stop();
            break;
        }
    }
    reading.join();
    // The plan's own failure first: the reading only stopped because of it.
    if (!planned) return planned.error();
    return std::move(*read);
}

data::Result<ImportPlan> plan(const data::ExchangeSource& source, std::uint64_t size,
                              ExchangeFormat format, Datum datum, data::TextEncoding encoding) {
    ImportPlan plan;
    plan.format = format;
    plan.datum = datum;
    plan.points.reserve(roomFor(format, size));
    auto warnings = planPoints(source, format, datum, encoding, [&](IncomingPoint&& p) {
        plan.points.push_back(std::move(p));
        return data::Status{};
    });
    if (!warnings) return warnings.error();
    plan.warnings = std::move(warnings).value();
    return plan;
}

// The format of the file at path (by its name, else by its first character) and its size.
data::Result<std::pair<ExchangeFormat, std::uint64_t>> lookAt(const std::string& path) {
    const auto start = data::lookAtExchangeFile(path);
    if (!start) return start.error();
    const ExchangeFormat format =
        formatOfName(path).value_or(start->startsAsXml ? ExchangeFormat::Gpx : ExchangeFormat::Csv);
    return std::pair{format, start->size};
}

}  // namespace

std::optional<ExchangeFormat> formatOfName(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "gpx") return ExchangeFormat::Gpx;
    if (ext == "csv" || ext == "txt") return ExchangeFormat::Csv;
    return std::nullopt;
}

data::Result<ExportReport> exportPoints(const data::PointDocument& document, ExchangeFormat format,
                                        Datum datum, data::ByteSink& out) {
    ExportReport report;
    const auto writer = writerOf(format, out);
    std::vector<std::string_view> lines;
    std::vector<long> numbers;
    std::vector<LatLon> positions;
    std::vector<std::size_t> placed;  // which of the batch's records have a position
    lines.reserve(kBatch);
    numbers.reserve(kBatch);
    positions.reserve(kBatch);
    placed.reserve(kBatch);

    auto writeBatch = [&]() -> data::Status {
        std::vector<data::Record> records = data::recordFieldsOf(lines);
        positions.clear();
        placed.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Exactly the records check refuses stay behind, for the same reason.
            if (auto refusal = checkRecord(records[i])) {
                report.passed.push_back({numbers[i], std::move(refusal->reason.text)});
                continue;
            }
            positions.push_back(*positionOf(records[i]));
            placed.push_back(i);
        }
        if (data::Status s = convert(positions, datum, Datum::Jgd2000); !s) {
            data::Error e = s.error();
            if (e.line > 0) e.line = numbers[placed[static_cast<std::size_t>(e.line - 1)]];
            return e;
        }
        for (std::size_t k = 0; k < placed.size() && !writer->failed(); ++k) {
            const std::size_t i = placed[k];
            const data::ExchangePoint point = data::exchangePoint(
                std::move(records[i]), positions[k].latitude, positions[k].longitude);
            // A record the check passes is one both formats can carry. Should a writer still
            // refuse one (a datum shift across a pole or the antimeridian), it is passed over
            // with the writer's own reason, and the rest still go out.
            if (const auto why = writer->add(point)) {
                report.passed.push_back({numbers[i], why->description()});
            } else {
                ++report.points;
            }
        }
        lines.clear();
        numbers.clear();
        return {};
    };

    for (std::size_t i = 0; i < document.size() && !writer->failed(); ++i) {
        const data::PointDocument::Line& line = document.line(i);
        if (line.kind == data::LineKind::Unreadable) {
            report.passed.push_back({line.number, "読めない行です（空白が足りません）"});
            continue;
        }
        // A point the reader passes over for its "-1" is named as check names it.
        if (line.kind == data::LineKind::Marked) {
            if (auto lost = lostRecordRefusal(document.bytes(i))) {
                report.passed.push_back({line.number, std::move(lost->reason.text)});
            }
            continue;
        }
        if (line.kind != data::LineKind::Record) continue;
        lines.push_back(document.bytes(i));
        numbers.push_back(line.number);
        if (lines.size() == kBatch) {
            if (const data::Status s = writeBatch(); !s) return s.error();
        }
    }
    if (const data::Status s = writeBatch(); !s) return s.error();
    if (const data::Status s = writer->finish(); !s) return s.error();
    std::sort(report.passed.begin(), report.passed.end(),
              [](const PassedLine& a, const PassedLine& b) { return a.line < b.line; });
    return report;
}

data::Result<ExportReport> exportToFile(const data::PointDocument& document, ExchangeFormat format,
                                        Datum datum, const std::string& path) {
    auto file = data::FileSink::create(path);
    if (!file) return file.error();
    auto report = exportPoints(document, format, datum, *file);
    if (!report) return report;
    if (const data::Status s = file->commit(); !s) return s.error();
    return report;
}

data::Result<ExportResult> exportPoints(const data::PointDocument& document, ExchangeFormat format,
                                        Datum datum) {
    data::StringSink sink;
    auto report = exportPoints(document, format, datum, sink);
    if (!report) return report.error();
    ExportResult out;
    static_cast<ExportReport&>(out) = std::move(report).value();
    out.bytes = std::move(sink.bytes());
    return out;
}

void recheck(IncomingPoint& point) {
    data::Record& r = point.record;
    for (std::string* text :
         {&r.name, &r.latitude, &r.longitude, &r.elevation, &r.index, &r.attribute, &r.comment}) {
        fold(*text);
    }
    auto refusal = checkRecord(r, point.line);
    point.refusal = refusal ? std::make_shared<const Message>(std::move(refusal->reason)) : nullptr;
    point.chosen = !point.refusal;
}

data::Result<ImportPlan> planImportFromBytes(std::string_view bytes, ExchangeFormat format,
                                             Datum datum, data::TextEncoding encoding) {
    return plan(data::ExchangeSource::memory(bytes), bytes.size(), format, datum, encoding);
}

data::Result<ImportPlan> planImport(const std::string& path, Datum datum,
                                    data::TextEncoding encoding) {
    // Its size for the plan's room, and its first bytes when the name does not say the format.
    const auto file = lookAt(path);
    if (!file) return file.error();
    return plan(data::ExchangeSource::file(path), file->second, file->first, datum, encoding);
}

data::Result<std::vector<std::string>> planImportPoints(const std::string& path, Datum datum,
                                                        data::TextEncoding encoding,
                                                        const PlannedPointReceiver& receive) {
    const auto file = lookAt(path);
    if (!file) return file.error();
    return planPoints(data::ExchangeSource::file(path), file->first, datum, encoding, receive);
}

bool taken(const IncomingPoint& point) {
    return point.chosen && !point.refusal;
}

std::vector<data::Record> chosenRecords(const ImportPlan& plan) {
    std::vector<data::Record> out;
    out.reserve(
        static_cast<std::size_t>(std::count_if(plan.points.begin(), plan.points.end(), taken)));
    for (const IncomingPoint& p : plan.points) {
        if (taken(p)) out.push_back(p.record);
    }
    return out;
}

std::string chosenLines(const ImportPlan& plan) {
    std::size_t size = 0;
    for (const IncomingPoint& p : plan.points) {
        if (taken(p)) size += p.line.size();
    }
    std::string out;
    out.reserve(size);
    for (const IncomingPoint& p : plan.points) {
        if (taken(p)) out += p.line;
    }
    return out;
}

}  // namespace ridgemap::session
