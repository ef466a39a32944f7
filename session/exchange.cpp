#include "session/exchange.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/csv.hpp"
#include "data/fileio.hpp"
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

std::optional<LatLon> positionOf(const data::Record& r) {
    const auto lat = core::strictNumber(r.latitude);
    const auto lon = core::strictNumber(r.longitude);
    if (!lat || !lon) return std::nullopt;
    return LatLon{core::DR(*lat), core::DR(*lon)};
}

data::Result<std::vector<LatLon>> convert(const std::vector<LatLon>& points, Datum from, Datum to) {
    if (from == to || points.empty()) return points;
    return data::convertDatum(points, from, to);
}

data::Result<std::string> fileBytes(const std::vector<data::ExchangePoint>& points,
                                    ExchangeFormat format) {
    return format == ExchangeFormat::Gpx ? data::gpxBytes(points) : data::csvBytes(points);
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

data::Result<ExportResult> exportPoints(const data::PointDocument& document, ExchangeFormat format,
                                        Datum datum) {
    ExportResult out;
    std::vector<std::string_view> recordLines;
    std::vector<long> recordNumbers;
    for (std::size_t i = 0; i < document.size(); ++i) {
        const data::PointDocument::Line& line = document.line(i);
        if (line.kind == data::LineKind::Unreadable) {
            out.passed.push_back({line.number, "読めない行です（空白が足りません）"});
            continue;
        }
        // A point the reader passes over for its "-1" is named as check names it.
        if (line.kind == data::LineKind::Marked) {
            if (auto lost = lostRecordRefusal(document.bytes(i))) {
                out.passed.push_back({line.number, std::move(lost->reason.text)});
            }
            continue;
        }
        if (line.kind != data::LineKind::Record) continue;
        recordLines.push_back(document.bytes(i));
        recordNumbers.push_back(line.number);
    }
    std::vector<data::Record> all = data::recordFieldsOf(recordLines);
    std::vector<data::Record> records;
    std::vector<long> lines;
    std::vector<LatLon> positions;
    records.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        data::Record& r = all[i];
        const long number = recordNumbers[i];
        // Exactly the records check refuses stay behind, for the same reason.
        if (auto refusal = checkRecord(r)) {
            out.passed.push_back({number, std::move(refusal->reason.text)});
            continue;
        }
        positions.push_back(*positionOf(r));
        records.push_back(std::move(r));
        lines.push_back(number);
    }
    auto wgs84 = convert(positions, datum, Datum::Jgd2000);
    if (!wgs84) {
        data::Error e = wgs84.error();
        if (e.line > 0) e.line = lines[static_cast<std::size_t>(e.line - 1)];
        return e;
    }
    std::vector<data::ExchangePoint> points;
    points.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        points.push_back(
            data::exchangePoint(records[i], (*wgs84)[i].latitude, (*wgs84)[i].longitude));
    }
    // A record the check passes is one both formats can carry. Should a writer still refuse one
    // (a datum shift across a pole or the antimeridian), it is passed over with the writer's
    // own reason, and the rest still go out.
    auto bytes = fileBytes(points, format);
    if (!bytes) {
        std::vector<data::ExchangePoint> kept;
        std::vector<long> keptLines;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto alone = fileBytes({points[i]}, format);
            if (alone) {
                kept.push_back(std::move(points[i]));
                keptLines.push_back(lines[i]);
            } else {
                // Written alone, the point was the writer's first; here the line names it.
                std::string why = alone.error().description();
                const std::string first = "1番目の地点";
                if (const auto at = why.find(first); at != std::string::npos) {
                    why.replace(at, first.size(), "地点");
                }
                out.passed.push_back({lines[i], std::move(why)});
            }
        }
        points = std::move(kept);
        lines = std::move(keptLines);
        bytes = fileBytes(points, format);
        if (!bytes) return bytes.error();
    }
    out.bytes = std::move(bytes).value();
    std::sort(out.passed.begin(), out.passed.end(),
              [](const PassedLine& a, const PassedLine& b) { return a.line < b.line; });
    out.points = points.size();
    return out;
}

data::Status saveExport(const std::string& path, const ExportResult& result) {
    return data::replaceFile(path, result.bytes);
}

std::optional<Message> refusalOf(const data::Record& r) {
    auto refusal = checkRecord(r);
    if (!refusal) return std::nullopt;
    return std::move(refusal->reason);
}

void recheck(IncomingPoint& point) {
    data::Record& r = point.record;
    for (std::string* text :
         {&r.name, &r.latitude, &r.longitude, &r.elevation, &r.index, &r.attribute, &r.comment}) {
        *text = data::foldJisForms(*text);
    }
    point.refusal = refusalOf(r);
    point.chosen = !point.refusal;
}

data::Result<ImportPlan> planImportFromBytes(std::string_view bytes, ExchangeFormat format,
                                             Datum datum) {
    auto read = format == ExchangeFormat::Gpx ? data::readGpxFromBytes(bytes)
                                              : data::readCsvFromBytes(bytes);
    if (!read) return read.error();
    ImportPlan plan;
    plan.format = format;
    plan.datum = datum;
    plan.warnings = std::move(read->warnings);
    std::vector<LatLon> positions;
    positions.reserve(read->points.size());
    for (const data::ExchangePoint& p : read->points)
        positions.push_back({p.latitude, p.longitude});
    auto here = convert(positions, Datum::Jgd2000, datum);
    if (!here) return here.error();
    plan.points.reserve(read->points.size());
    for (std::size_t i = 0; i < read->points.size(); ++i) {
        IncomingPoint& in = plan.points.emplace_back();
        in.source = std::move(read->points[i]);
        const LatLon at = (*here)[i];
        // Texts that do not say where the point now is give way to the position.
        const data::ExchangePoint& point = in.source;
        if (point.exact) {
            const auto said = positionOf(*point.exact);
            if (!said || std::abs(said->latitude - at.latitude) > kSameSecondDegrees ||
                std::abs(said->longitude - at.longitude) > kSameSecondDegrees) {
                data::ExchangePoint moved = point;
                moved.exact->latitude.clear();
                moved.exact->longitude.clear();
                in.record = data::recordOf(moved, at.latitude, at.longitude);
            }
        }
        if (in.record.latitude.empty())
            in.record = data::recordOf(point, at.latitude, at.longitude);
        recheck(in);
    }
    return plan;
}

data::Result<ImportPlan> planImport(const std::string& path, Datum datum) {
    auto bytes = data::readWholeFile(path, data::kMaxExchangeBytes);
    if (!bytes) return bytes.error();
    std::optional<ExchangeFormat> format = formatOfName(path);
    if (!format) {
        const std::size_t first = bytes->find_first_not_of(" \t\r\n\xEF\xBB\xBF");
        format = first != std::string::npos && (*bytes)[first] == '<' ? ExchangeFormat::Gpx
                                                                      : ExchangeFormat::Csv;
    }
    return planImportFromBytes(*bytes, *format, datum);
}

std::vector<data::Record> chosenRecords(const ImportPlan& plan) {
    std::vector<data::Record> out;
    for (const IncomingPoint& p : plan.points) {
        if (p.chosen && !p.refusal) out.push_back(p.record);
    }
    return out;
}

}  // namespace ridgemap::session
