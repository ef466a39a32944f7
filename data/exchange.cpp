/*
 * Converts records to exchange points and back, and moves points from a reader into memory or from
 * memory through a writer to a sink. Both directions of the conversion share one template for
 * copied and moved arguments, so the two overloads of each cannot drift apart. On the writing
 * side, text gathers in the writer's buffer, goes to the sink in large pieces, and the first sink
 * error is kept until finish reports it.
 */
#include "data/exchange.hpp"

#include <cmath>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/exchangetext.hpp"

namespace ridgemap::data {
namespace {

// A write to a file or a pipe costs a system call: a few of them per megabyte, not one a point.
constexpr std::size_t kSendBytes = std::size_t{64} << 10;

template <class R>
ExchangePoint pointOf(R&& record, double latitude, double longitude) {
    ExchangePoint p;
    p.name = detail::trimBlanks(record.name);
    p.latitude = latitude;
    p.longitude = longitude;
    p.elevation = core::strictNumber(record.elevation);
    p.index = detail::trimBlanks(record.index);
    p.attribute = detail::trimBlanks(record.attribute);
    p.comment = detail::trimBlanks(record.comment);
    // Forwarded last: given an rvalue, this empties the record, and the lines above still read its
    // texts.
    p.exact = std::forward<R>(record);
    return p;
}

template <class P>
Record recordFrom(P&& point, double latitude, double longitude) {
    Record r;
    if (point.exact) {
        r = std::forward<P>(point).exact.value();
    } else {
        // Forwarding the whole point moves out only the member named, so the other members can
        // still be read below.
        r.name = std::forward<P>(point).name;
        if (point.elevation) {
            // Halves go away from zero: 3776.25 becomes 37762.5, then 37763, then 3776.3.
            r.elevation = core::plainNumber(std::round(*point.elevation * 10.0) / 10.0);
        }
        // GPS units and gpsbabel copy the name into cmt and desc: a copy says nothing new.
        const auto own = [&r](auto&& text) {
            // Compared with r.name, since point.name may already have been moved from. Trimming
            // serves the comparison only; a text that differs is kept with its blanks.
            return detail::trimBlanks(text) == detail::trimBlanks(r.name)
                       ? std::string()
                       : std::string(std::forward<decltype(text)>(text));
        };
        r.index = own(std::forward<P>(point).index);
        r.attribute = std::forward<P>(point).attribute;
        r.comment = own(std::forward<P>(point).comment);
    }
    if (r.latitude.empty()) r.latitude = core::packedForDisplay(latitude, core::kLatitudePattern);
    if (r.longitude.empty()) {
        r.longitude = core::packedForDisplay(longitude, core::kLongitudePattern);
    }
    return r;
}

}  // namespace

ExchangeSource ExchangeSource::file(std::string path) {
    ExchangeSource s;
    s.isFile_ = true;
    s.path_ = std::move(path);
    return s;
}

ExchangeSource ExchangeSource::memory(std::string_view bytes) {
    ExchangeSource s;
    s.bytes_ = bytes;
    return s;
}

Result<ExchangeFileStart> lookAtExchangeFile(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) return file.error();
    std::string head(4096, '\0');
    auto n = file->read(head.data(), head.size());
    if (!n) return n.error();
    head.resize(*n);
    // The characters form a set, so the mark's three bytes are skipped one by one like blanks. An
    // empty file gives npos, which has to be tested before head is indexed.
    const std::size_t first = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return ExchangeFileStart{file->size(), first != std::string::npos && head[first] == '<'};
}

Status StringSink::write(std::string_view bytes) {
    bytes_.append(bytes);
    return {};
}

Result<FileSink> FileSink::create(const std::string& path) {
    auto file = AtomicFile::create(path);
    if (!file) return file.error();
    return FileSink(std::move(file).value());
}

Status FileSink::write(std::string_view bytes) {
    return file_.write(bytes);
}

Status FileSink::commit() {
    return file_.commit();
}

PointWriter::PointWriter(ByteSink& sink) : sink_(sink) {
    // Room for 80 KiB: the buffer is sent only after it has reached 64 KiB, so the text that
    // crosses the limit usually fits without a reallocation.
    buffer_.reserve(kSendBytes + (kSendBytes >> 2));
}

void PointWriter::sendWhenFull() {
    if (buffer_.size() >= kSendBytes) send();
}

void PointWriter::send() {
    if (!failure_ && !buffer_.empty()) {
        if (const Status s = sink_.write(buffer_); !s) failure_ = s.error();
    }
    // Cleared even after a failure, so points added later cannot pile up in memory.
    buffer_.clear();
}

Status PointWriter::finish() {
    if (!failure_) {
        buffer_ += tail();
        send();
    }
    // Tested again because the send just above may be the one that failed.
    if (failure_) return *failure_;
    return {};
}

Result<ExchangeRead> collectPoints(PointsReader read, const ExchangeSource& source,
                                   std::size_t room) {
    ExchangeRead out;
    out.points.reserve(room);
    auto warnings = read(
        source,
        [&](ExchangePoint&& p) {
            out.points.push_back(std::move(p));
            return Status{};
        },
        TextEncoding::Guess);
    if (!warnings) return warnings.error();
    out.warnings = std::move(warnings).value();
    return out;
}

Status writeAll(PointWriter& writer, std::span<const ExchangePoint> points) {
    for (std::size_t i = 0; i < points.size() && !writer.failed(); ++i) {
        // A refused point returns without finish: the tail is not written and buffered bytes stay
        // unsent, though earlier pieces may already be in the sink. A sink failure instead ends
        // the loop, and finish returns its error.
        if (auto e = writer.add(points[i], i + 1)) return *e;
    }
    return writer.finish();
}

ExchangePoint exchangePoint(const Record& record, double latitude, double longitude) {
    // A const record is copied into exact; the overload below moves it.
    return pointOf(record, latitude, longitude);
}

ExchangePoint exchangePoint(Record&& record, double latitude, double longitude) {
    return pointOf(std::move(record), latitude, longitude);
}

Record recordOf(const ExchangePoint& point, double latitude, double longitude) {
    return recordFrom(point, latitude, longitude);
}

Record recordOf(ExchangePoint&& point, double latitude, double longitude) {
    return recordFrom(std::move(point), latitude, longitude);
}

}  // namespace ridgemap::data
