// The value axis of the line chart: its top, its step and the labels of its
// eleven grid lines.
#include "model/ChartAxis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace nm {
namespace {

struct ScalingCase {
    const char* name;
    std::vector<float> values;
    float step, top;
    int interval;
};

class ChartAxisScaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(ChartAxisScaling, RoundsTheLargestMagnitudeUpToWholeSteps) {
    const ScalingCase& c = GetParam();
    ChartAxis axis = axisFor(float(largestMagnitude(c.values)));
    // Single precision leaves the step and top a hair above the round
    // numbers; the interval, which the labels show, is exact.
    EXPECT_NEAR(axis.step, c.step, c.step * 1e-5f);
    EXPECT_NEAR(axis.top, c.top, c.top * 1e-5f);
    EXPECT_EQ(axis.interval, c.interval);
    EXPECT_EQ(axis.interval * (kChartGridLines - 1), int(std::lround(c.top)));  // the top line's label
}

INSTANTIATE_TEST_SUITE_P(
    WorkedScalings, ChartAxisScaling,
    ::testing::Values(ScalingCase{"None", {}, 1, 10, 1},
                      ScalingCase{"PlaceholderPoint", {0}, 1, 10, 1},
                      ScalingCase{"TemperaturesBelowTen", {3.5f, 9.99f}, 1, 10, 1},
                      ScalingCase{"ExactlyTen", {10}, 1, 10, 1},
                      ScalingCase{"TenAndAHalf", {10.5f}, 10, 20, 2},
                      ScalingCase{"BodyTemperature", {36.6f, 37.2f, 36.9f}, 10, 40, 4},
                      ScalingCase{"FiftyFiveAndAHalf", {55.5f}, 10, 60, 6},
                      ScalingCase{"ExactlyAHundred", {100}, 10, 100, 10},
                      ScalingCase{"TwoHundredFifty", {250}, 100, 300, 30},
                      ScalingCase{"NegativeCountsWithItsMagnitude", {-250, 12}, 100, 300, 30}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChartAxis, AnAxisBeyondAnyRealValueStillLabelsWithinAnInt) {
    ChartAxis axis = axisFor(3.4e38f);
    EXPECT_GT(axis.interval, 0);
    EXPECT_LE(double(axis.interval) * (kChartGridLines - 1), double(INT_MAX));
    EXPECT_EQ(axisFor(NAN).interval, 1);
}

}  // namespace
}  // namespace nm
