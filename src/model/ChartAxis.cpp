#include "model/ChartAxis.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace nm {

double largestMagnitude(std::span<const float> values) {
    double largest = kChartLeastTop;
    for (float v : values)
        if (std::fabs(double(v)) > largest) largest = std::fabs(double(v));
    return largest;
}

ChartAxis axisFor(float largest) {
    ChartAxis axis;
    if (!(largest >= float(kChartLeastTop))) largest = float(kChartLeastTop);  // also NaN
    if (std::isinf(largest)) largest = FLT_MAX;
    float step = 0.001f;
    while (largest > step * 10) step = step * 10;
    axis.step = step;
    axis.top = std::ceil(largest / step) * step;
    float interval = axis.top / 10;
    constexpr float kMostInterval = float(INT_MAX / kChartGridLines);
    axis.interval = interval >= kMostInterval ? int(kMostInterval) : std::max(1, int(interval));
    return axis;
}

}  // namespace nm
