#include "data/geodesy.hpp"

#include <geodesic.h>
#include <proj.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/geodesy_system.hpp"

namespace ridgemap::data {
namespace {

// EPSG:15484 "Tokyo to WGS 84 (108)". Its axes are latitude then longitude, in degrees, which is
// the order LatLon keeps, so coordinates go to PROJ as they stand.
constexpr const char* kTokyoToWgs84 = "15484";

constexpr int kZones = 60;

// PROJ's context and objects must not be shared between threads, so each thread gets its own,
// made when it first needs them and kept until it ends.
class Proj {
  public:
    Proj() = default;
    ~Proj() {
        for (PJ* p : utm_) proj_destroy(p);
        proj_destroy(datum_);
        if (ctx_ != nullptr) proj_context_destroy(ctx_);
    }
    Proj(const Proj&) = delete;
    Proj& operator=(const Proj&) = delete;

    Result<PJ_CONTEXT*> context() {
        if (ctx_ == nullptr) {
            ctx_ = proj_context_create();
            if (ctx_ == nullptr) return Error{ErrorKind::NoGeodesyData, 0, 0, "PROJ を使えません"};
            // Errors reach the user as data::Error; PROJ's own log would print on stderr even
            // at PJ_LOG_NONE ("Cannot find proj.db").
            proj_log_func(ctx_, nullptr, [](void*, int, const char*) {});
            // Everything we use is in proj.db; never wait for a download.
            proj_context_set_enable_network(ctx_, 0);
            const std::vector<std::string> folders = detail::projDatabaseFolders();
            if (!folders.empty()) {
                std::vector<const char*> paths;
                for (const std::string& f : folders) paths.push_back(f.c_str());
                proj_context_set_search_paths(ctx_, static_cast<int>(paths.size()), paths.data());
            }
        }
        return ctx_;
    }

    Result<PJ*> datum() {
        if (datum_ != nullptr) return datum_;
        auto ctx = context();
        if (!ctx) return ctx.error();
        datum_ = proj_create_from_database(*ctx, "EPSG", kTokyoToWgs84,
                                           PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
        if (datum_ == nullptr) {
            const bool noDatabase = proj_context_get_database_path(*ctx) == nullptr;
            return Error{ErrorKind::NoGeodesyData, 0, 0,
                         noDatabase ? "proj.db が見つからないか、読めません"
                                    : "日本測地系から世界測地系への変換 EPSG:15484 がありません"};
        }
        return datum_;
    }

    // zone in 1..60.
    Result<PJ*> utm(int zone) {
        PJ*& pj = utm_[static_cast<std::size_t>(zone - 1)];
        if (pj != nullptr) return pj;
        auto ctx = context();
        if (!ctx) return ctx.error();
        const std::string definition = "+proj=utm +zone=" + std::to_string(zone) + " +ellps=GRS80";
        pj = proj_create(*ctx, definition.c_str());
        if (pj == nullptr) {
            return Error{ErrorKind::NoGeodesyData, 0, 0,
                         "UTM 第" + std::to_string(zone) + "帯の投影を作れません"};
        }
        return pj;
    }

    // The ellipsoid's geodesics, its axes as PROJ knows them.
    Result<const geod_geodesic*> grs80() {
        if (grs80Made_) return &grs80_;
        auto ctx = context();
        if (!ctx) return ctx.error();
        PJ* crs = proj_create(*ctx, "+proj=longlat +ellps=GRS80 +type=crs");
        PJ* ellipsoid = crs != nullptr ? proj_get_ellipsoid(*ctx, crs) : nullptr;
        double a = 0;
        double inverseFlattening = 0;
        const bool ok =
            ellipsoid != nullptr && proj_ellipsoid_get_parameters(*ctx, ellipsoid, &a, nullptr,
                                                                  nullptr, &inverseFlattening) != 0;
        proj_destroy(ellipsoid);
        proj_destroy(crs);
        if (!ok) return Error{ErrorKind::NoGeodesyData, 0, 0, "GRS80 楕円体を作れません"};
        geod_init(&grs80_, a, 1 / inverseFlattening);
        grs80Made_ = true;
        return &grs80_;
    }

    // Of an operation made by this object.
    double accuracy(const PJ* op) const { return proj_coordoperation_get_accuracy(ctx_, op); }

  private:
    PJ_CONTEXT* ctx_ = nullptr;
    PJ* datum_ = nullptr;
    std::array<PJ*, kZones> utm_{};
    geod_geodesic grs80_{};
    bool grs80Made_ = false;
};

Proj& proj() {
    if (!detail::projDiesWithThread()) {
        // Never destroyed: the thread's PROJ objects go with the process (geodesy_system.hpp).
        thread_local Proj* kept = new Proj;
        return *kept;
    }
    thread_local Proj p;
    return p;
}

Error cannotConvert(long line, std::string detail) {
    return Error{ErrorKind::CannotConvert, line, 0, std::move(detail)};
}

// Packed, as the user typed or sees it.
std::string place(double latitude, double longitude) {
    return "緯度 " + core::DMS1(latitude) + "、経度 " + core::DMS1(longitude) + " の";
}

// Converts in into out (of the same size); the number in an error counts from 1 when numbered.
Status convertInto(std::span<const LatLon> in, std::span<LatLon> out, Datum from, Datum to,
                   bool numbered) {
    const auto line = [numbered](std::size_t i) {
        return numbered ? static_cast<long>(i) + 1 : 0L;
    };
    // Only the points ahead of the first that is not a number go to PROJ, so that whichever
    // fault comes first is the one reported.
    std::size_t n = 0;
    while (n < in.size() && std::isfinite(in[n].latitude) && std::isfinite(in[n].longitude)) ++n;
    std::copy(in.begin(), in.end(), out.begin());

    if (from != to && n > 0) {
        auto op = proj().datum();
        if (!op) return op.error();
        // The way back is the same operation inverted, so a point taken there and back returns.
        const PJ_DIRECTION direction = from == Datum::Tokyo ? PJ_FWD : PJ_INV;
        proj_trans_generic(*op, direction, &out[0].latitude, sizeof(LatLon), n, &out[0].longitude,
                           sizeof(LatLon), n, nullptr, 0, 0, nullptr, 0, 0);
        proj_errno_reset(*op);
        // PROJ marks a point it could not convert with HUGE_VAL and goes on with the rest.
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(out[i].latitude) || !std::isfinite(out[i].longitude)) {
                return cannotConvert(
                    line(i), place(in[i].latitude, in[i].longitude) + "点は変換できる範囲の外です");
            }
        }
    }
    if (n < in.size()) {
        return cannotConvert(line(n), std::isfinite(in[n].latitude) ? "経度が数値ではありません"
                                                                    : "緯度が数値ではありません");
    }
    return {};
}

}  // namespace

std::string_view datumName(Datum datum) {
    return datum == Datum::Tokyo ? "日本測地系" : "世界測地系";
}

Result<LatLon> convertDatum(LatLon point, Datum from, Datum to) {
    LatLon out;
    if (Status s = convertInto({&point, 1}, {&out, 1}, from, to, false); !s) return s.error();
    return out;
}

Result<std::vector<LatLon>> convertDatum(std::span<const LatLon> points, Datum from, Datum to) {
    std::vector<LatLon> out(points.size());
    if (Status s = convertInto(points, out, from, to, true); !s) return s.error();
    return out;
}

Result<double> datumAccuracyMetres() {
    auto op = proj().datum();
    if (!op) return op.error();
    return proj().accuracy(*op);
}

Result<std::string> datumConversionText(Datum from, Datum to) {
    if (from == to) return std::string(datumName(from)) + "のまま（変換なし）";
    auto op = proj().datum();
    if (!op) return op.error();
    const double accuracy = proj().accuracy(*op);
    const char* authority = proj_get_id_auth_name(*op, 0);
    const char* code = proj_get_id_code(*op, 0);
    std::string text = std::string(datumName(from)) + "から" + std::string(datumName(to)) +
                       "への変換（" + (authority != nullptr ? authority : "") + ":" +
                       (code != nullptr ? code : "") + "、精度 ";
    // PROJ gives a negative accuracy when the database does not know it.
    text += accuracy >= 0 ? "約" + core::plainNumber(accuracy) + " m" : "不明";
    return text + "）";
}

int utmZone(double longitude) {
    if (!(longitude >= -180.0 && longitude < 180.0)) return 0;
    return static_cast<int>(std::floor(longitude / 6.0)) + 31;
}

Result<FrameSides> frameSides(core::Scale scale, double south, double west) {
    if (!std::isfinite(south)) return cannotConvert(0, "緯度が数値ではありません");
    if (!std::isfinite(west)) return cannotConvert(0, "経度が数値ではありません");
    const double north = south + core::latitudeSpanSeconds(scale) / 3600.0;
    const double east = west + core::longitudeSpanSeconds(scale) / 3600.0;
    const double denominator = scale == core::Scale::Scale25000 ? 25000.0 : 50000.0;

    // A sheet whose edge lies on a zone's edge is drawn in the zone that holds most of it.
    const int zone = utmZone((west + east) / 2.0);
    if (zone == 0) {
        return cannotConvert(0, "経度 " + core::DMS1(west) + " の図郭は UTM の帯の外です");
    }
    auto pj = proj().utm(zone);
    if (!pj) return pj.error();

    struct Corner {
        double latitude, longitude;
        PJ_XY xy{};
    };
    std::array<Corner, 4> c{{{south, west}, {south, east}, {north, west}, {north, east}}};
    for (Corner& k : c) {
        proj_errno_reset(*pj);
        const PJ_COORD xy = proj_trans(
            *pj, PJ_FWD, proj_coord(proj_torad(k.longitude), proj_torad(k.latitude), 0, 0));
        if (proj_errno(*pj) != 0 || !std::isfinite(xy.xy.x) || !std::isfinite(xy.xy.y)) {
            proj_errno_reset(*pj);
            return cannotConvert(0, place(k.latitude, k.longitude) + "図郭の隅を UTM 第" +
                                        std::to_string(zone) + "帯に投影できません");
        }
        k.xy = xy.xy;
    }
    // The frame is taken as straight lines between its corners: a parallel bows away from that
    // line by at most about 0.15 mm on paper (a 1:50,000 sheet in the far north), well under
    // what a ruler reads.
    const auto mm = [denominator](const Corner& a, const Corner& b) {
        return std::hypot(b.xy.x - a.xy.x, b.xy.y - a.xy.y) * 1000.0 / denominator;
    };
    const auto& [sw, se, nw, ne] = c;
    return FrameSides{mm(sw, nw), mm(se, ne), mm(nw, ne), mm(sw, se), zone};
}

double heightToWidth(double left, double right, double top, double bottom) {
    return (left + right) / (top + bottom);
}

double heightToWidth(const FrameSides& sides) {
    return heightToWidth(sides.left, sides.right, sides.top, sides.bottom);
}

Result<double> geodesicMetres(LatLon a, LatLon b) {
    auto g = proj().grs80();
    if (!g) return g.error();
    double metres = 0;
    geod_inverse(*g, a.latitude, a.longitude, b.latitude, b.longitude, &metres, nullptr, nullptr);
    if (!std::isfinite(metres)) return cannotConvert(0, "距離を測れない座標です");
    return metres;
}

}  // namespace ridgemap::data
