// Points and records: a record becomes a point and back, and many random points survive a GPX
// and a CSV round trip with their exact texts and packed seconds.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/csv.hpp"
#include "data/exchangetext.hpp"
#include "data/gpx.hpp"
#include "exchange_samples.hpp"

namespace ridgemap::data {
namespace {

TEST(ExchangePoint, FromARecordShowsItsTextsWithoutBlanksAtTheEnds) {
    const Record r{"剣ヶ峰 ", "35.2138", "138.4338", " 3776.5 ", " 53383614", "01 ", "　最高点　"};
    const ExchangePoint p = exchangePoint(r, 35.36, 138.72);
    EXPECT_EQ(p.name, "剣ヶ峰");
    EXPECT_EQ(p.latitude, 35.36);
    EXPECT_EQ(p.longitude, 138.72);
    EXPECT_EQ(p.elevation, 3776.5);
    EXPECT_EQ(p.index, "53383614");
    EXPECT_EQ(p.attribute, "01");
    EXPECT_EQ(p.comment, "最高点");
    EXPECT_EQ(p.exact, r);
    EXPECT_EQ(exchangePoint({"x", "1", "1", "", "", "", ""}, 1, 1).elevation, std::nullopt);
    EXPECT_EQ(exchangePoint({"x", "1", "1", "12m", "", "", ""}, 1, 1).elevation, std::nullopt);
}

TEST(ExchangePoint, RecordOfTakesTheExactTextsElseMakesThemFromThePosition) {
    struct Case {
        const char* label;
        ExchangePoint point;
        double lat, lon;  // the position in the data file's datum
        Record expected;
    };
    auto gps = [](double ele) {
        ExchangePoint p;
        p.name = "GPS 点";
        p.elevation = ele;
        p.index = "i";
        p.attribute = "a";
        p.comment = "c";
        return p;
    };
    ExchangePoint moved = exchangePoint({"槍 ", "36.2026", "137.3857", "3180", "", "02", ""}, 0, 0);
    moved.exact->latitude.clear();
    moved.exact->longitude.clear();
    const std::vector<Case> cases = {
        {"exact texts win over the position",
         exchangePoint({"剣ヶ峰 ", "35.2138", "138.4338", "3776", "", "", ""}, 35.36, 138.72),
         1,
         2,
         {"剣ヶ峰 ", "35.2138", "138.4338", "3776", "", "", ""}},
        {"moved: packed texts from the position",
         moved,
         36.3437583,
         137.6461139,
         {"槍 ", "36.2038", "137.3846", "3180", "", "02", ""}},
        {"no exact texts, elevation to the decimetre",
         gps(1520.25),
         35.3605556,
         138.7275,
         {"GPS 点", "35.2138", "138.4339", "1520.3", "i", "a", "c"}},
        {"whole metres stay whole",
         gps(1500.0),
         35.9999999,
         5.5,
         {"GPS 点", "36.0000", "005.3000", "1500", "i", "a", "c"}},
        {"south and west",
         gps(-3.04),
         -33.8567844,
         -70.25,
         {"GPS 点", "-33.5124", "-070.1500", "-3", "i", "a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(recordOf(c.point, c.lat, c.lon), c.expected);
    }
}

// The quick way of writing degrees must give the digits of correct rounding, halves included.
TEST(DegreesText, SevenDecimalsCorrectlyRounded) {
    auto reference = [](double x) {
        std::array<char, 64> out{};
        const auto r =
            std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed, 7);
        std::string t(out.data(), r.ptr);
        if (t.find_first_of("123456789") == std::string::npos && t.front() == '-') t.erase(0, 1);
        return t;
    };
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> any(-180.0, 180.0);
    std::uniform_int_distribution<long long> units(-1800000000LL, 1800000000LL);
    for (int i = 0; i < 200000; ++i) {
        const double x = any(rng);
        // Halves of the last place and their neighbours, where a product's rounding could slip.
        const double half = (static_cast<double>(units(rng)) + 0.5) / 1e7;
        for (const double v : {x, half, std::nextafter(half, 0.0), std::nextafter(half, 200.0)}) {
            ASSERT_EQ(detail::degreesText(v, false), reference(v)) << std::hexfloat << v;
        }
    }
    EXPECT_EQ(detail::degreesText(-0.00000004, false), "0.0000000");
    EXPECT_EQ(detail::degreesText(179.99999996, true), "-180.0000000");
    EXPECT_EQ(detail::degreesText(179.99999996, false), "180.0000000");
}

// Characters of names and free texts: kanji and kana, half-width kana, what XML and CSV have to
// escape or quote, blanks of both widths, a tab, a backslash kanji (表) and an NEC extension.
const std::vector<std::string> kCharacters = {
    "山", "岳", "峰", "ヶ",  "ノ",    "表", "ｱ", "ﾔﾏ", "ﾞ", "①", "髙", "～", "&",  "<", ">", "\"",
    "'",  ",",  ";",  "]]>", "&amp;", "　", " ", "\t", "A", "z", "0",  "@",  "\\", "#", "=", "-1"};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string text(int maxLength) {
        std::string out;
        const int length = below(maxLength + 1);
        for (int i = 0; i < length; ++i) {
            out +=
                kCharacters[static_cast<std::size_t>(below(static_cast<int>(kCharacters.size())))];
        }
        return out;
    }

    std::string packed(int seconds, const char* pattern) {
        return core::formatNumber(
            seconds / 3600 + (seconds / 60 % 60) / 100.0 + (seconds % 60) / 10000.0, pattern);
    }

    std::string elevation() {
        switch (below(5)) {
            case 0:
                return "";
            case 1:
                return std::to_string(below(4000));
            case 2:
                return std::to_string(below(4000)) + "." + std::to_string(below(10));
            case 3:
                return " " + std::to_string(below(100));
            default:
                return "-" + std::to_string(below(50));
        }
    }

    // A point with a data file's texts at a shifted position, or one from a GPS without them.
    ExchangePoint point() {
        const double dLat = std::uniform_real_distribution<double>(-0.004, 0.004)(rng_);
        const double dLon = std::uniform_real_distribution<double>(-0.004, 0.004)(rng_);
        if (below(4) == 0) {
            ExchangePoint p;
            p.name = std::string(trimmed(text(8)));
            p.latitude = std::uniform_real_distribution<double>(-90, 90)(rng_);
            p.longitude = std::uniform_real_distribution<double>(-180, 180)(rng_);
            if (below(2) == 0)
                p.elevation = std::uniform_real_distribution<double>(-400, 9000)(rng_);
            p.index = trimmed(text(4));
            p.attribute = trimmed(text(2));
            p.comment = trimmed(text(12));
            return p;
        }
        Record r;
        r.name = text(8) + (below(2) == 0 ? " " : "");  // the blank the data-file reader keeps
        r.latitude = packed(20 * 3600 + below(26 * 3600), "00.0000");
        r.longitude = packed(122 * 3600 + below(32 * 3600), "000.0000");
        r.elevation = elevation();
        r.index = text(4);
        r.attribute = text(2);
        r.comment = text(12);
        return exchangePoint(r, core::DR(core::val(r.latitude)) + dLat,
                             core::DR(core::val(r.longitude)) + dLon);
    }

  private:
    static std::string trimmed(std::string s) {
        // Plain fields never carry blanks at their ends; readers take them off.
        const ExchangePoint p = exchangePoint({s, "", "", "", "", "", ""}, 0, 0);
        return p.name;
    }

    std::mt19937 rng_;
};

// What a round trip must keep: every text and elevation exactly, the position to the rounding
// of seven decimals, and with it the packed seconds of the exact texts.
void expectKept(const ExchangePoint& back, const ExchangePoint& original, std::size_t i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.name, original.name);
    EXPECT_NEAR(back.latitude, original.latitude, 5.1e-8);
    EXPECT_NEAR(back.longitude, original.longitude, 5.1e-8);
    EXPECT_EQ(back.elevation, original.elevation);
    EXPECT_EQ(back.index, original.index);
    EXPECT_EQ(back.attribute, original.attribute);
    EXPECT_EQ(back.comment, original.comment);
    EXPECT_EQ(back.exact, original.exact);
    EXPECT_EQ(back.item, static_cast<long>(i) + 1);
}

TEST(ExchangeRoundTrip, ManyRandomPointsThroughGpx) {
    Generator gen(20240612u);
    std::vector<ExchangePoint> points;
    for (int i = 0; i < 3000; ++i) points.push_back(gen.point());
    const Result<std::string> bytes = gpxBytes(points);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description();
    const Result<ExchangeRead> back = readGpxFromBytes(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().description();
    ASSERT_EQ(back->points.size(), points.size());
    EXPECT_TRUE(back->warnings.empty());
    for (std::size_t i = 0; i < points.size(); ++i) expectKept(back->points[i], points[i], i);
    // Written again, the points give the same bytes: nothing drifts from one trip to the next.
    EXPECT_EQ(*gpxBytes(back->points), *bytes);
}

TEST(ExchangeRoundTrip, ManyRandomPointsThroughCsv) {
    Generator gen(20240613u);
    std::vector<ExchangePoint> points;
    for (int i = 0; i < 3000; ++i) points.push_back(gen.point());
    const Result<std::string> bytes = csvBytes(points);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description();
    const Result<ExchangeRead> back = readCsvFromBytes(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().description();
    ASSERT_EQ(back->points.size(), points.size());
    EXPECT_TRUE(back->warnings.empty());
    for (std::size_t i = 0; i < points.size(); ++i) expectKept(back->points[i], points[i], i);
    EXPECT_EQ(*csvBytes(back->points), *bytes);
}

// A sink that keeps each write apart, and fails from a given write on.
class PieceSink final : public ByteSink {
  public:
    explicit PieceSink(std::size_t failFrom = SIZE_MAX) : failFrom_(failFrom) {}
    Status write(std::string_view bytes) override {
        if (pieces.size() + 1 >= failFrom_) return Error{ErrorKind::DiskFull, 0, 28};
        pieces.emplace_back(bytes);
        return {};
    }
    std::vector<std::string> pieces;

  private:
    std::size_t failFrom_;
};

// The writers send the file on as they write it, in buffers of some tens of kilobytes, never the
// whole file at the end; after a failed write they write nothing more and finish says why.
TEST(PointWriters, SendTheFileInBuffersAsTheyGo) {
    Generator gen(99u);
    std::vector<ExchangePoint> points;
    for (int i = 0; i < 3000; ++i) points.push_back(gen.point());
    using Make = std::unique_ptr<PointWriter> (*)(ByteSink&);
    using Whole = Result<std::string> (*)(std::span<const ExchangePoint>);
    for (const auto& [label, make, whole] : {std::tuple{"GPX", Make(gpxWriter), Whole(gpxBytes)},
                                             std::tuple{"CSV", Make(csvWriter), Whole(csvBytes)}}) {
        SCOPED_TRACE(label);
        PieceSink sink;
        const auto writer = make(sink);
        for (const ExchangePoint& p : points) ASSERT_FALSE(writer->add(p));
        const std::size_t beforeFinish = sink.pieces.size();
        ASSERT_TRUE(writer->finish().ok());
        std::string all;
        for (const std::string& piece : sink.pieces) {
            EXPECT_LE(piece.size(), std::size_t{80} << 10);
            all += piece;
        }
        EXPECT_EQ(all, *whole(points));
        EXPECT_GE(beforeFinish, all.size() / (std::size_t{64} << 10) - 1);

        PieceSink failing(3);
        const auto spent = make(failing);
        for (const ExchangePoint& p : points) ASSERT_FALSE(spent->add(p));
        EXPECT_TRUE(spent->failed());
        const Status s = spent->finish();
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, ErrorKind::DiskFull);
        EXPECT_EQ(failing.pieces.size(), 2u);
    }
}

// The data file's records through both formats: the same records come back, and where the
// packed texts are dropped the position still gives every packed second.
TEST(ExchangeRoundTrip, RecordsComeBackWhole) {
    Generator gen(7u);
    std::vector<ExchangePoint> points;
    while (points.size() < 2000) {
        ExchangePoint p = gen.point();
        if (p.exact) points.push_back(std::move(p));
    }
    using Reader = std::function<Result<ExchangeRead>(std::string_view)>;
    using Writer = std::function<Result<std::string>(std::span<const ExchangePoint>)>;
    for (const auto& [label, write, read] :
         {std::tuple{"GPX", Writer(gpxBytes), Reader(readGpxFromBytes)},
          std::tuple{"CSV", Writer(csvBytes), Reader(readCsvFromBytes)}}) {
        SCOPED_TRACE(label);
        const Result<ExchangeRead> back = read(*write(points));
        ASSERT_TRUE(back.ok());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ExchangePoint& p = points[i];
            const double lat = core::DR(core::val(p.exact->latitude));
            const double lon = core::DR(core::val(p.exact->longitude));
            const double dLat = p.latitude - lat, dLon = p.longitude - lon;
            ExchangePoint b = back->points[i];
            ASSERT_EQ(recordOf(b, b.latitude - dLat, b.longitude - dLon), *p.exact) << i;
            b.exact->latitude.clear();
            b.exact->longitude.clear();
            const Record made = recordOf(b, b.latitude - dLat, b.longitude - dLon);
            ASSERT_EQ(made.latitude, p.exact->latitude) << i;
            ASSERT_EQ(made.longitude, p.exact->longitude) << i;
        }
    }
}

}  // namespace
}  // namespace ridgemap::data
