#pragma once
// ChartAxis: how the value axis of a line chart is scaled. The top of the
// axis is the largest magnitude among the values (never below 10) rounded up
// to whole steps of the power of ten just under it, and the eleven grid lines
// stand one tenth of the top apart, labelled 0, interval, ... 10 intervals:
//
//   largest   step   top   interval   labels
//   <= 10       1     10       1      0, 1, ... 10
//   10.5       10     20       2      0, 2, ... 20
//   37.2       10     40       4      0, 4, ... 40
//   250       100    300      30      0, 30, ... 300
//
// The arithmetic is done in single precision on purpose: the step grows from
// 0.001 by tenfold products, which come out a hair above the powers of ten,
// so a largest value of exactly 10 (or 100) keeps its own step and top.
//
//   ChartAxis axis = axisFor(largestMagnitude(values));
//   for (int i = 0; i < kChartGridLines; ++i) label(i * axis.interval);
//
// Pure functions; any thread.
#include <span>

namespace nm {

inline constexpr int kChartGridLines = 11;
// No axis is shorter than this, so that a few small values do not fill it.
inline constexpr double kChartLeastTop = 10.0;

struct ChartAxis {
    float step = 1;    // the power of ten the top is rounded to
    float top = 10;    // the value of the top grid line (about 10 intervals)
    int interval = 1;  // the value between neighbouring grid lines, at least 1
};

// The largest absolute value, but at least kChartLeastTop; negative values
// count with their magnitude.
double largestMagnitude(std::span<const float> values);

// The axis for a largest magnitude (from largestMagnitude). The interval is
// capped so that ten of them still fit an int.
ChartAxis axisFor(float largest);

}  // namespace nm
