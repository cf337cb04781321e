// The value axis of the line chart: fitted to the values shown, with round
// steps, for an empty, a one-point and a full series.
#include "model/ChartAxis.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace nm {
namespace {

struct AxisCase {
    const char* name;
    std::vector<float> values;
    double leastSpan;
    std::vector<std::string> labels;  // low to high
};

class ChartAxisFitting : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ChartAxisFitting, SpansTheValuesWithRoundStepsAndRoomAboveAndBelow) {
    const AxisCase& c = GetParam();
    ChartAxis axis = fitAxis(c.values, c.leastSpan);
    ASSERT_FALSE(axis.empty);
    std::vector<std::string> labels;
    for (int i = 0; i < axis.lines; ++i) labels.push_back(axis.label(i));
    EXPECT_EQ(labels, c.labels);
    EXPECT_LE(axis.lines - 1, kChartMostIntervals);
    EXPECT_NEAR(axis.high, axis.valueAt(axis.lines - 1), 1e-9);
    // Every value lies inside, off the edge lines.
    for (float v : c.values) {
        if (!std::isfinite(v)) continue;
        EXPECT_GT(v, axis.low - axis.step * 1e-3) << v;
        EXPECT_LT(v, axis.high + axis.step * 1e-3) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, ChartAxisFitting,
    ::testing::Values(
        // One weight sits in the middle of a few kilograms, not on the floor.
        AxisCase{"OneWeight", {62}, 4, {"59", "60", "61", "62", "63", "64", "65"}},
        AxisCase{"OneTemperature", {36.6f}, 1, {"36.0", "36.2", "36.4", "36.6", "36.8", "37.0", "37.2"}},
        // A full run of months: weights gained over a pregnancy.
        AxisCase{"FourteenMonthsOfWeight",
                 {52.1f, 52.4f, 53, 53.8f, 55.2f, 56.9f, 58.3f, 60.1f, 62.4f, 64, 66.2f, 67.5f, 63.1f, 60.4f},
                 4, {"50", "55", "60", "65", "70"}},
        AxisCase{"TenMonthsOfTemperature",
                 {36.4f, 36.5f, 36.7f, 36.9f, 37.1f, 37, 36.8f, 36.6f, 36.5f, 36.7f},
                 1, {"36.0", "36.5", "37.0", "37.5"}},
        AxisCase{"WeightsCloseTogether", {54.2f, 55, 56.4f, 57}, 4, {"53", "54", "55", "56", "57", "58"}},
        // A box saved empty stores 0.00: the axis reaches down to it, not below.
        AxisCase{"AZeroAmongTemperatures", {0, 36.6f}, 1, {"0", "10", "20", "30", "40", "50"}},
        AxisCase{"NegativeValuesGoBelowZero", {-250, 12}, 1, {"-300", "-200", "-100", "0", "100"}},
        AxisCase{"NotANumberIsLeftOut", {NAN, 62, INFINITY}, 4, {"59", "60", "61", "62", "63", "64", "65"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChartAxis, NoValuesGiveAnEmptyAxis) {
    EXPECT_TRUE(fitAxis({}, 4).empty);
    std::vector<float> none = {NAN, -INFINITY};
    EXPECT_TRUE(fitAxis(none, 4).empty);
}

TEST(ChartAxis, ValuesAtTheEndsOfSinglePrecisionStillGetAFewRoundLines) {
    for (std::vector<float> values : {std::vector<float>{FLT_MAX}, {-FLT_MAX, FLT_MAX}, {FLT_MIN}, {3.4e38f, 3.39e38f}}) {
        ChartAxis axis = fitAxis(values, 0);
        ASSERT_FALSE(axis.empty);
        EXPECT_GE(axis.lines, 2);
        EXPECT_LE(axis.lines - 1, kChartMostIntervals);
        EXPECT_GT(axis.step, 0);
        for (float v : values) EXPECT_LE(axis.low, v);
    }
}

}  // namespace
}  // namespace nm
