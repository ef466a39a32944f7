#include "data/exchange.hpp"

#include <cmath>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/exchangetext.hpp"

namespace ridgemap::data {

ExchangePoint exchangePoint(const Record& record, double latitude, double longitude) {
    ExchangePoint p;
    p.name = detail::trimBlanks(record.name);
    p.latitude = latitude;
    p.longitude = longitude;
    p.elevation = core::strictNumber(record.elevation);
    p.index = detail::trimBlanks(record.index);
    p.attribute = detail::trimBlanks(record.attribute);
    p.comment = detail::trimBlanks(record.comment);
    p.exact = record;
    return p;
}

Record recordOf(const ExchangePoint& point, double latitude, double longitude) {
    Record r;
    if (point.exact) {
        r = *point.exact;
    } else {
        r.name = point.name;
        if (point.elevation) {
            r.elevation = core::plainNumber(std::round(*point.elevation * 10.0) / 10.0);
        }
        r.index = point.index;
        r.attribute = point.attribute;
        r.comment = point.comment;
    }
    if (r.latitude.empty()) r.latitude = core::packedForDisplay(latitude, core::kLatitudePattern);
    if (r.longitude.empty()) {
        r.longitude = core::packedForDisplay(longitude, core::kLongitudePattern);
    }
    return r;
}

}  // namespace ridgemap::data
