// Packed-angle conversions. Expected values are worked out by hand from the digits: D.MMSS is
// 3600 D + 60 MM + SS arc seconds.
#include "core/angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/numtext.hpp"

namespace ridgemap::core {
namespace {

// Decimal degrees of an angle given in degrees, minutes and (fractional) seconds.
double degrees(int d, int m, double s) {
    return d + m / 60.0 + s / 3600.0;
}

struct SecondsCase {
    double x;
    double seconds;
};

TEST(DRR, SplitsTheDigitPairsIntoArcSeconds) {
    const SecondsCase cases[] = {
        {35.4512, 128712},    // 35 deg 45 min 12 sec
        {35.45, 128700},      // trailing zero digits
        {136.373, 491850},    // three-digit degrees
        {0.0, 0},             //
        {0.0001, 1},          // one second
        {999.5959, 3599999},  // the largest whole-second angle
        {35.7, 130200},       // minute pair 70 taken as it stands
        {35.4575, 128775},    // second pair 75 taken as it stands
        {35.45595, 128760},   // fourth decimal rounds up to 35.4560: 45 min 60 sec
        {35.45594, 128759},   // rounds down to 35.4559
        {35.99999, 129600},   // rounds to 36.0000
        {35.00015, 126002},  // half judged on the decimal 35.00015, not on its binary form below it
        {136.37305, 491851},  //
        {1.00005, 3601},      //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "X = " << c.x);
        EXPECT_EQ(DRR(c.x), c.seconds);
    }
}

TEST(DR, ConvertsToDecimalDegreesDroppingTenthsOfSeconds) {
    const SecondsCase cases[] = {
        {35.4512, 128712},     // 35.75333...
        {136.373, 491850},     // 136.625
        {35.45, 128700},       // 35.75
        {0.0, 0},              //
        {35.7, 130200},        // minute pair 70
        {35.45595, 128759},    // fifth decimal dropped: 45 min 59 sec, where DRR gives 60 sec
        {35.45599, 128759},    // a fifth decimal of 9 is still dropped
        {35.459996, 128760},   // rounds to 35.46000 at five decimals
        {35.459995, 128760},   // the same, judged on the decimal form
        {999.59599, 3599999},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "X = " << c.x);
        EXPECT_DOUBLE_EQ(DR(c.x), c.seconds / 3600.0);
    }
    EXPECT_EQ(DR(136.373), 136.625);
    EXPECT_EQ(DR(35.45), 35.75);
}

TEST(DRRAndDR, DisagreeOnAFifthDecimalOfFive) {
    EXPECT_EQ(DRR(35.45595), 128760.0);
    EXPECT_EQ(DR(35.45595) * 3600.0, 128759.0);
}

// The pairs as DRR takes them: rounded to four decimals first.
TEST(PairsBelowSixty, MinutesAndSecondsAsDrrSplitsThem) {
    const struct {
        double x;
        bool below;
    } cases[] = {
        {35.4559, true},
        {35.5959, true},
        {0, true},
        {136.373, true},
        {35.6012, false},
        {35.4560, false},
        {35.45595, false},
        {35.45594, true},
        {-35.4512, true},
        {-35.4560, false},
        {1e300, true},
        {35.99999, true},
        {std::numeric_limits<double>::infinity(), false},
        {std::nan(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(pairsBelowSixty(c.x), c.below) << c.x;
}

struct PackCase {
    double x;
    const char* packed;
};

TEST(DMS1, PacksDecimalDegreesToWholeSeconds) {
    const PackCase cases[] = {
        {degrees(35, 45, 12), "35.4512"},
        {136.625, "136.3730"},
        {35.5, "35.3000"},
        {0.0, "0.0000"},
        {0.5, "0.3000"},
        {degrees(5, 7, 3), "5.0703"},
        {degrees(35, 1, 0.3), "35.0100"},
        {degrees(35, 8, 59.4), "35.0859"},
        // Seconds rounding to 60 carry into the minutes, 60 minutes into the degrees.
        {degrees(35, 8, 59.7), "35.0900"},
        {degrees(35, 9, 59.7), "35.1000"},
        {degrees(35, 59, 59.7), "36.0000"},
        {degrees(999, 59, 59.7), "1000.0000"},
        // Exact halves of a second (these are exact binary fractions) go to the even second.
        {35.03125, "35.0152"},    // 1 min 52.5 sec
        {35.09375, "35.0538"},    // 5 min 37.5 sec
        {136.15625, "136.0922"},  // 9 min 22.5 sec
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "X = " << c.x);
        EXPECT_EQ(DMS1(c.x), c.packed);
    }
}

TEST(PackedAngles, NegativeValuesConvertAsTheNegativeOfTheirMagnitude) {
    const double packed[] = {35.4512, 136.373, 35.45595, 0.0001, 999.5959};
    for (double x : packed) {
        SCOPED_TRACE(testing::Message() << "X = " << x);
        EXPECT_EQ(DRR(-x), -DRR(x));
        EXPECT_EQ(DR(-x), -DR(x));
    }
    const PackCase decimal[] = {
        {degrees(35, 45, 12), "-35.4512"},
        {degrees(35, 59, 59.7), "-36.0000"},
        {35.03125, "-35.0152"},
        {0.5, "-0.3000"},
    };
    for (const auto& c : decimal) {
        SCOPED_TRACE(testing::Message() << "X = -" << c.x);
        EXPECT_EQ(DMS1(-c.x), c.packed);
    }
}

// A whole-second angle typed as its packed text goes through DR and DMS1 and comes back as the
// same text, and DRR gives its seconds. Every second of every minute of a spread of degrees
// (small, two- and three-digit, the ends of the range), and the edge minutes and seconds of
// every degree up to 999; the whole range takes too long for every run.
TEST(PackedAngles, WholeSecondAnglesRoundTrip) {
    int failures = 0;
    auto check = [&](int d, int m, int s) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d%02d", d, m, s);
        const double x = std::strtod(text, nullptr);
        const double seconds = 3600.0 * d + 60.0 * m + s;
        const std::string back = DMS1(DR(x));
        const double drr = DRR(x);
        if ((back != text || drr != seconds) && ++failures <= 10) {
            ADD_FAILURE() << text << ": DMS1(DR) = " << back << ", DRR = " << drr;
        }
    };
    for (int d : {0, 1, 9, 10, 35, 45, 89, 99, 100, 136, 180, 359, 500, 998, 999}) {
        for (int m = 0; m < 60; ++m) {
            for (int s = 0; s < 60; ++s) check(d, m, s);
        }
    }
    for (int d = 0; d <= 999; ++d) {
        for (int m : {0, 1, 29, 30, 58, 59}) {
            for (int s : {0, 1, 29, 30, 58, 59}) check(d, m, s);
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace ridgemap::core

namespace ridgemap::core {
namespace {

// The digits written straight are the ones DMS1's text gives when read back and formatted.
TEST(PackedForDisplay, IsDms1ReadBackAndFormatted) {
    auto slow = [](double x, std::string_view pattern) {
        const std::string packed = DMS1(x);
        const auto number = strictNumber(packed);
        return number ? formatNumber(*number, pattern) : packed;
    };
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> anywhere(0.0, 400.0);
    std::vector<double> values = {0.0,     0.5,      35.75,   136.625, 35.999999,  35.9999861,
                                  59.9999, 99.99999, 0.00001, 1e-9,    999999.999, 180.0};
    for (int i = 0; i < 200000; ++i) values.push_back(anywhere(rng));
    // Near whole seconds, where the rounding to even and the carries decide.
    for (int i = 0; i < 100000; ++i) {
        const double whole = std::floor(anywhere(rng) * 3600.0) / 3600.0;
        values.push_back(whole + (static_cast<double>(i % 7) - 3.0) * 1e-9);
        values.push_back(whole + 0.5 / 3600.0);
    }
    for (const double x : values) {
        for (const std::string_view pattern :
             {kLatitudePattern, kLongitudePattern, kNorthLabelPattern}) {
            ASSERT_EQ(packedForDisplay(x, pattern), slow(x, pattern)) << x << ' ' << pattern;
        }
    }
}

}  // namespace
}  // namespace ridgemap::core
