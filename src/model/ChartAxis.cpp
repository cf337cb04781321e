#include "model/ChartAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace nm {
namespace {

// A little room above the highest and below the lowest value, of the span,
// so that no point sits on the axis' edge lines.
constexpr double kRoom = 0.1;
// Quotients that are whole numbers but come out a hair off them (the values
// are single precision): a point this fraction of a step outside the axis
// is drawn on its edge line all the same.
constexpr double kSlack = 1e-4;
// The span is at least this fraction of the values' size, so that huge
// values still leave a span that double precision can tell from none.
constexpr double kLeastRelativeSpan = 1e-6;

}  // namespace

std::string ChartAxis::label(int line) const {
    char text[64];
    double v = valueAt(line);
    if (std::fabs(v) < step * kSlack) v = 0;  // no "-0.0"
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

ChartAxis fitAxis(std::span<const float> values, double leastSpan) {
    ChartAxis axis;
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (float v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
    }
    if (lo > hi) return axis;
    axis.empty = false;

    const bool noneBelowZero = lo >= 0;
    leastSpan = std::max({leastSpan, 1e-6, std::max(std::fabs(lo), std::fabs(hi)) * kLeastRelativeSpan});
    if (hi - lo < leastSpan) {
        double mid = lo / 2 + hi / 2;
        lo = mid - leastSpan / 2;
        hi = mid + leastSpan / 2;
    }
    double room = (hi - lo) * kRoom;
    lo -= room;
    hi += room;
    if (noneBelowZero) lo = std::max(lo, 0.0);

    // The smallest round step that needs at most the most intervals, from a
    // power of ten under the span's sixth upwards.
    const double span = hi - lo;
    int exponent = int(std::floor(std::log10(span / kChartMostIntervals)));
    static constexpr double kMantissas[] = {1, 2, 5};
    for (;; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (double m : kMantissas) {
            double step = m * power;
            double first = std::floor(lo / step + kSlack), last = std::ceil(hi / step - kSlack);
            if (last - first > kChartMostIntervals) continue;
            axis.step = step;
            axis.low = first * step;
            axis.lines = int(last - first) + 1;
            axis.high = axis.valueAt(axis.lines - 1);
            axis.decimals = std::max(0, -exponent);
            return axis;
        }
    }
}

}  // namespace nm
