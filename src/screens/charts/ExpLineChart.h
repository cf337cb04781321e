#pragma once
// ExpLineChart: a self-drawn line chart of one monthly series.
//
// Given series entries "value|label" (ChartSeries.h), point i stands at
// x = 80 (i + 1) chart units and y = its value. The value axis is fitted to
// the values (ChartAxis.h: a few round steps, never shorter than the look's
// least span). The chart draws, in its content size W × H:
// - one grid line per axis step from 0.1 W to 0.95 W, the lowest 30 units
//   above the chart's origin and the highest 0.85 H above the lowest,
//   labelled with their values at 0.05 W, the look's unit above the labels;
// - the polyline through the points and a filled circle of radius 5 on each;
// - each point's label centred under it, 80 units below the origin for even
//   points and 30 for odd ones, so that neighbours alternate between rows;
// - the newest point's value with its unit, ending just above it.
// An empty series draws no grid and no point: the look's empty text, centred,
// says that there is nothing to show yet.
//
// Lines and circles are drawn by callbacks during the frame's drawing pass;
// the texts are label nodes, made once when the data is set and kept. A
// chart that does not change draws nothing between frames: the director
// redraws only on a change.
//
// Points past the right edge: when the points and their labels reach past
// W, the plot (polyline, circles and point labels) can be dragged sideways,
// or moved with the mouse wheel, between showing the first point and
// showing the last; the grid and the axis labels stay put, and the plot is
// clipped to the band between the grid's left end and the right edge. It
// opens showing the newest month at the right.
//
// While a chart is in a running scene the director's frame interval is
// kChartFrameInterval; when the chart leaves the scene it goes back to
// kFrameInterval.
//
//   auto chart = ExpLineChart::create(ctx().director());
//   chart->setLook({"kg", 4, LocalizedString(ctx(), "chartNoWeight")});
//   chart->setData(series.weight);
//   chart->setPosition(0, 0.18f * h);
//   chart->setContentSize({w, 0.55f * h});
//
// Threading: UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "model/ChartAxis.h"
#include "toolkit/CustomDraw.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"

namespace nm {

// What a chart shows its values in and how it says it has none.
struct ChartLook {
    std::string unit;         // above the axis labels ("kg"); none when empty
    double leastSpan = 1;     // the shortest value range the axis covers
    std::string emptyText;    // shown instead of the chart for an empty series
};

class ExpLineChart : public tk::Layer {
public:
    static constexpr float kXStep = 80;
    static constexpr float kPlotFraction = 0.85f;         // lowest to highest grid line, of H
    static constexpr float kLeftMarginFraction = 0.1f;    // the plot's x offset, of W
    static constexpr float kGridEndFraction = 0.95f;      // the grid lines' right end, of W
    static constexpr float kAxisLabelFraction = 0.05f;    // the axis labels' centre, of W
    static constexpr float kBottomOffset = 30;            // the lowest grid line's y
    static constexpr float kCircleRadius = 5;
    static constexpr float kLowLabelRow = -80;            // even points' labels
    static constexpr float kHighLabelRow = -30;           // odd points' labels
    static constexpr float kAxisFontSize = 35;
    static constexpr float kPointFontSize = 30;
    static constexpr float kEmptyFontSize = 44;
    static constexpr float kEmptyWidthFraction = 0.8f;    // the empty text's line width, of W
    static constexpr float kUnitRise = 55;                // the unit above the top axis label
    static constexpr float kLatestRise = 10;              // the newest value's foot above its point
    static constexpr float kGridWidth = 1.5f;
    static constexpr float kLineWidth = 3;
    static constexpr tk::Color4B kCircleColor{252, 9, 9, 255};
    static constexpr tk::Color4B kLineColor{255, 0, 255, 255};
    static constexpr tk::Color4B kGridColor{137, 137, 137, 255};
    static constexpr double kChartFrameInterval = 0.2;
    static constexpr double kFrameInterval = 0.02;
    // The newest label stops this far inside the right edge.
    static constexpr float kRightGap = 10;
    // Plot units moved per wheel step.
    static constexpr float kWheelStep = 60;
    // A finger that moves farther than this is dragging the plot.
    static constexpr float kDragSlop = 12;

    // For the screens of `director` (whose frame interval it sets).
    static std::shared_ptr<ExpLineChart> create(tk::Director& director);
    bool init() override;

    // Replaces the series: one point and one label per entry, in order
    // ("36.60|3-2016"; a value that is no number reads as 0, an entry without
    // '|' has an empty label), and fits the axis to them.
    void setData(const std::vector<std::string>& entries);
    // The unit, least span and empty text; the axis is fitted again.
    void setLook(const ChartLook& look);

    const std::vector<tk::Vec2>& points() const { return m_points; }
    const std::vector<std::string>& labels() const { return m_labels; }
    const ChartAxis& axis() const { return m_axis; }
    // Where point i is drawn in the chart's space, with the plot at rest
    // (no drag): (x + 0.1 W, (y − axis low) · scale + 30).
    tk::Vec2 drawnPoint(std::size_t i) const;
    // The grid line i (0 = lowest) y.
    float gridLineY(int i) const;

    // Sideways drag: the plot's offset runs from minOffset() (the last
    // point in view, where it opens) to 0 (the first point in view).
    bool isDraggable() const { return m_minOffset < 0; }
    float plotOffset() const;
    float minOffset() const { return m_minOffset; }
    void scrollBy(float dx);
    // The left and right edges of the band the plot is shown in.
    float viewLeft() const;
    float viewRight() const;

    // Drawing passes of the plot so far (labels are not remade by them).
    int drawPasses() const { return m_passes; }

    void setContentSize(tk::Size s) override;
    void onEnter() override;
    void onExit() override;
    bool scrollWheel(tk::Vec2 world, float dy) override;
    const char* className() const override { return "ExpLineChart"; }

private:
    class Viewport;

    void refit();
    void makeLabels();
    void layout();
    float rowHeight() const;
    void drawGrid(tk::DrawContext& dc);
    void drawLine(tk::DrawContext& dc);
    void setFrameInterval(double seconds);
    bool touchBegan(tk::Touch& touch);
    void touchMoved(tk::Touch& touch);

    std::vector<tk::Vec2> m_points;
    std::vector<std::string> m_labels;
    ChartLook m_look;
    ChartAxis m_axis;
    int m_passes = 0;
    float m_minOffset = 0;
    bool m_dragging = false;
    tk::Director* m_director = nullptr;  // the one it was made for

    std::shared_ptr<tk::CustomDraw> m_grid;
    std::vector<std::shared_ptr<tk::Label>> m_axisLabels;
    std::shared_ptr<tk::Label> m_unitLabel, m_emptyLabel, m_latestLabel;
    std::shared_ptr<Viewport> m_viewport;
    std::shared_ptr<tk::CustomDraw> m_plot;  // moves sideways; holds the point labels
    std::vector<std::shared_ptr<tk::Label>> m_pointLabels;
};

}  // namespace nm
