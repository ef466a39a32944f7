// CSV -> data file -> GPX -> back over generated points, the fuzz harness's property
// (fuzz/fuzz_cross_format.cpp) checked by every test run: the names and records the record
// check let in come back, and export passes none of them over.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../fuzz/cross_format.hpp"
#include "../data/generator.hpp"
#include "core/angle.hpp"
#include "data/csv.hpp"
#include "data/exchange.hpp"

namespace ridgemap::session {
namespace {

using namespace std::string_literals;

// A point of the kinds users bring: our own CSV's exact texts or another program's plain fields,
// now and then holding what the check refuses.
data::ExchangePoint generatedPoint(data::testing::Generator& gen, std::mt19937& rng) {
    auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(rng);
    };
    const double latitude = gen.below(10) == 0 ? uniform(-89.9, 89.9) : uniform(24.0, 46.0);
    const double longitude = gen.below(10) == 0 ? uniform(-180.0, 180.0) : uniform(122.0, 154.0);
    data::Record r = gen.record();
    static const std::string kOdd[] = {"\0"s,  "\x01", "\x1b", "\t", "\x7f",
                                       "\r\n", "-1",   ";",    "[",  " "};
    switch (gen.below(8)) {
        case 0:
            r.name += kOdd[static_cast<std::size_t>(gen.below(std::size(kOdd)))];
            break;
        case 1:
            r.name = kOdd[static_cast<std::size_t>(gen.below(std::size(kOdd)))] + r.name;
            break;
        case 2:
            r.comment += kOdd[static_cast<std::size_t>(gen.below(std::size(kOdd)))];
            break;
        default:
            break;
    }
    if (gen.below(2) == 0) {
        r.latitude = core::DMS1(latitude);
        r.longitude = core::DMS1(longitude);
        return data::exchangePoint(r, latitude, longitude);
    }
    data::ExchangePoint p;
    p.name = r.name;
    p.latitude = latitude;
    p.longitude = longitude;
    if (gen.below(5) != 0) p.elevation = uniform(-50.0, 3800.0);
    p.index = r.index;
    p.attribute = r.attribute;
    p.comment = r.comment;
    return p;
}

TEST(CrossFormat, CsvToDataFileToGpxAndBackKeepsTheNames) {
    data::testing::Generator gen(20261224u);
    std::mt19937 rng(20261224u);
    std::size_t taken = 0, refused = 0;
    for (int file = 0; file < 150; ++file) {
        std::vector<data::ExchangePoint> points(static_cast<std::size_t>(1 + gen.below(30)));
        for (data::ExchangePoint& p : points) p = generatedPoint(gen, rng);
        const auto csv = data::csvBytes(points);
        ASSERT_TRUE(csv.ok()) << csv.error().description();
        const auto broken = fuzz::crossFormatBroken(*csv);
        EXPECT_EQ(broken, std::nullopt) << "file " << file << ": " << *broken;
        // What the property stood on: points taken in, and points the check kept out.
        const auto plan = planImportFromBytes(*csv, ExchangeFormat::Csv, data::Datum::Jgd2000);
        ASSERT_TRUE(plan.ok()) << plan.error().description();
        const std::size_t chosen = chosenRecords(*plan).size();
        taken += chosen;
        refused += plan->points.size() - chosen;
    }
    EXPECT_GT(taken, 1000u);
    EXPECT_GT(refused, 300u);
}

}  // namespace
}  // namespace ridgemap::session
