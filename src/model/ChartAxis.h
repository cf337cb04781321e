#pragma once
// ChartAxis: the value axis of a line chart, fitted to the values it shows.
// The axis spans the values with a little room above and below, never less
// than a least span (so that one weight of 62 kg stands in the middle of a
// few kilograms, not on the floor of 0 to 70), and its grid lines stand a
// round step apart: 1, 2 or 5 times a power of ten, the smallest such step
// that needs at most kChartMostIntervals intervals. Values that are all zero
// or more never get an axis below 0.
//
//   values           least span   low    high   step   labels
//   62               4            59     65     1      59, 60, ... 65
//   36.6             1            36.0   37.2   0.2    36.0, 36.2, ... 37.2
//   54.2 ... 57      4            53     58     1      53, 54, ... 58
//   0, 36.6          1            0      50     10     0, 10, ... 50
//   none             any          (empty: the chart says so)
//
//   ChartAxis axis = fitAxis(values, 4);
//   for (int i = 0; i < axis.lines; ++i) label(axis.label(i), axis.valueAt(i));
//
// Pure functions; any thread.
#include <span>
#include <string>

namespace nm {

inline constexpr int kChartMostIntervals = 6;

struct ChartAxis {
    bool empty = true;  // no value to show
    double low = 0, high = 1, step = 1;
    int lines = 2;      // grid lines from low to high, step apart
    int decimals = 0;   // what the labels print after the point

    double valueAt(int line) const { return low + line * step; }
    // Line `line`'s value printed with `decimals` ("36.2", "60").
    std::string label(int line) const;
};

// The axis for these values (NaN and infinities are left out); leastSpan is
// the shortest range the axis covers (at least a millionth).
ChartAxis fitAxis(std::span<const float> values, double leastSpan);

}  // namespace nm
