// The sheet's scan: the frame the sheet should have, the scan kept with the settings, and what
// a click on it measures.
#include "session/scan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/pointfile.hpp"
#include "data/pointtable.hpp"
#include "session/session.hpp"

namespace ridgemap::session {
namespace {

constexpr std::array<Field, 4> kSides = {Field::LeftSide, Field::RightSide, Field::TopSide,
                                         Field::BottomSide};
// Ruler distances to a hundredth of a millimetre: a quarter of a metre on a 1:25,000 sheet.
constexpr std::string_view kDistancePattern = "0.00";

double sideOf(const data::FrameSides& s, Field field) {
    switch (field) {
        case Field::LeftSide:
            return s.left;
        case Field::RightSide:
            return s.right;
        case Field::TopSide:
            return s.top;
        default:
            return s.bottom;
    }
}

bool within(core::FrameFraction at, double margin) {
    return at.u >= -margin && at.u <= 1.0 + margin && at.v >= -margin && at.v <= 1.0 + margin;
}

}  // namespace

data::Result<data::FrameSides> expectedFrame(const FieldTexts& f) {
    if (!core::isNumeric(f[Field::South]) || !core::isNumeric(f[Field::West])) {
        return data::Error(data::ErrorKind::NotANumber, 0, 0, "地形図の緯度、経度");
    }
    return data::frameSides(f.scale(), core::DR(core::val(f[Field::South])),
                            core::DR(core::val(f[Field::West])));
}

std::vector<SideHint> sideHints(const FieldTexts& f) {
    const auto expected = expectedFrame(f);
    if (!expected) return {};
    std::vector<SideHint> hints;
    for (const Field field : kSides) {
        const double length = sideOf(*expected, field);
        SideHint h{field, core::formatNumber(length, core::kSidePattern), {}, false};
        const auto typed = core::strictNumber(f[field]);
        const double off = typed ? std::abs(*typed / length - 1.0) : 0.0;
        h.off = off > kSideTolerance;
        h.toolTip = h.off ? msg::sideOff(f[field], length, off * 100.0)
                          : msg::sideExpected(length, expected->zone);
        hints.push_back(std::move(h));
    }
    return hints;
}

std::optional<double> expectedProportion(const FieldTexts& f) {
    const auto expected = expectedFrame(f);
    if (!expected) return std::nullopt;
    return data::heightToWidth(*expected);
}

core::FrameFraction sheetFraction(const FieldTexts& f, double latitudeSeconds,
                                  double longitudeSeconds) {
    const data::SheetExtent e = data::sheetExtent(f[Field::South], f[Field::West], f.scale());
    return {(longitudeSeconds - e.west) / (e.east - e.west),
            (latitudeSeconds - e.south) / (e.north - e.south)};
}

void Session::takeSettingsScan(Asker& asker) {
    scan_ = data::scanOfSlots(settings_);
    if (!scan_) return;
    names_[static_cast<std::size_t>(Dialog::Scan)] = scan_->path;
    if (data::isRegularFile(scan_->path)) return;
    // Moved or gone: the user may know where it is now. Declined, the sheet keeps the name it
    // had, so saving does not lose it.
    if (asker.ask(msg::scanMissing(scan_->path)) != Answer::Yes) return;
    if (const auto path = chooseFile(Dialog::Scan, false, asker)) scan_->path = *path;
}

void Session::scanShown(const std::string& path) {
    names_[static_cast<std::size_t>(Dialog::Scan)] = path;
    if (scan_ && scan_->path == path) return;
    scan_ = data::SheetScan{path, std::nullopt};
}

void Session::setScanFrame(const std::optional<core::FrameCorners>& frame) {
    if (scan_) scan_->frame = frame;
}

ScanClick Session::locateOnScan(const FieldTexts& fields, core::ImagePoint at) const {
    ScanClick click;
    Outcome& out = click.outcome;
    // A click that measures nothing leaves no position behind: the point before would be
    // registered with the name of the one clicked.
    const auto noPosition = [&out] {
        out.writes.emplace_back(Field::Latitude, std::string());
        out.writes.emplace_back(Field::Longitude, std::string());
    };
    if (!scan_ || !scan_->frame) {
        click.note = msg::kScanNoFrame;
        noPosition();
        return click;
    }
    const auto place = core::frameFraction(*scan_->frame, at);
    if (!place || !within(*place, kFrameMargin)) {
        click.note = msg::kScanOutsideFrame;
        noPosition();
        return click;
    }

    FieldTexts f = fields;
    const auto write = [&](Field field, std::string text) {
        f[field] = text;
        out.writes.emplace_back(field, std::move(text));
    };
    // No side typed: the frame the sheet has on paper, in millimetres, as if measured.
    if (std::all_of(kSides.begin(), kSides.end(), [&](Field s) { return f[s].empty(); })) {
        if (const auto expected = expectedFrame(f)) {
            for (const Field s : kSides) {
                write(s, core::formatNumber(sideOf(*expected, s), core::kSidePattern));
            }
        } else {
            out.error = expected.error();
        }
    }
    // The distances from the sides as they stand in the fields, which the compute command reads
    // back; without four sides it says what is missing.
    if (std::all_of(kSides.begin(), kSides.end(), [&](Field s) { return core::isNumeric(f[s]); })) {
        const core::FrameSides sides{core::val(f[Field::LeftSide]), core::val(f[Field::RightSide]),
                                     core::val(f[Field::TopSide]), core::val(f[Field::BottomSide])};
        const core::SheetDistances d = core::sheetDistances(sides, *place);
        if (!std::isfinite(d.fromLeft) || !std::isfinite(d.fromBottom)) {
            out.message = msg::kCannotCompute;
            out.focus = Field::LeftSide;
            noPosition();
            return click;
        }
        // The partners first: a box whose partner holds a number takes none.
        write(Field::FromRight, {});
        write(Field::FromTop, {});
        write(Field::FromLeft, core::formatNumber(d.fromLeft, kDistancePattern));
        write(Field::FromBottom, core::formatNumber(d.fromBottom, kDistancePattern));
    }
    Outcome computed = compute(f);
    for (auto& [field, text] : computed.writes) f[field] = text;
    out.writes.insert(out.writes.end(), computed.writes.begin(), computed.writes.end());
    out.message = std::move(computed.message);
    out.focus = computed.focus;
    // Measured: what the click gave, in the fields' own texts.
    if (!out.message && !f[Field::Latitude].empty()) {
        click.note = msg::scanLocated(f[Field::Latitude], f[Field::Longitude], f[Field::FromLeft],
                                      f[Field::FromBottom]);
    }
    return click;
}

std::optional<core::ImagePoint> Session::scanPixel(const FieldTexts& f, std::string_view latitude,
                                                   std::string_view longitude) const {
    if (!scan_ || !scan_->frame || !core::isNumeric(f[Field::South]) ||
        !core::isNumeric(f[Field::West]) || !core::isNumeric(latitude) ||
        !core::isNumeric(longitude)) {
        return std::nullopt;
    }
    const core::FrameFraction at =
        sheetFraction(f, core::DRR(core::val(latitude)), core::DRR(core::val(longitude)));
    if (!within(at, kFrameMargin)) return std::nullopt;
    return core::framePixel(*scan_->frame, at);
}

std::vector<core::ImagePoint> Session::scanMarkers(const FieldTexts& f) const {
    if (!scan_ || !scan_->frame || currentDataFile().empty() || !core::isNumeric(f[Field::South]) ||
        !core::isNumeric(f[Field::West])) {
        return {};
    }
    // Read for the purpose rather than taken from the table: the file holds every point, the
    // table only those of the last map shown and the ones registered since.
    const auto table = std::make_unique<data::PointTable>();
    const data::ReadReport report = data::readPoints(currentDataFile(), *table);
    const long last = report.ok ? report.linesRead : report.failedLine - 1;
    std::vector<core::ImagePoint> points;
    for (long k = 1; k <= std::min<long>(last, data::kTableSize); ++k) {
        const data::Entry& e = table->entry(k);
        const core::FrameFraction at =
            sheetFraction(f, core::DRR(e.latitude), core::DRR(e.longitude));
        if (within(at, 0.0)) points.push_back(core::framePixel(*scan_->frame, at));
    }
    return points;
}

}  // namespace ridgemap::session
