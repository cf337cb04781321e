#pragma once
// ExpLineChart: a self-drawn line chart of one monthly series.
//
// Given series entries "value|label" (ChartSeries.h), point i stands at
// x = 80 (i + 1) chart units and y = its value. The chart draws, in its
// content size W × H:
// - eleven grid lines from 0.1 W to 0.95 W, the lowest 30 units above the
//   chart's origin and each next one 0.085 H higher, labelled 0, interval,
//   ... 10 intervals at 0.05 W (the axis of ChartAxis.h);
// - the polyline through the points and a filled circle of radius 5 on each,
//   a point (x, v) drawn at (x + 0.1 W, v · 0.085 H / interval + 30), so a
//   negative value lies below the lowest line;
// - each point's label centred under it, 80 units below the origin for even
//   points and 30 for odd ones, so that neighbours alternate between rows.
// An empty series draws one placeholder point (80, 0) with a blank label.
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
//   auto chart = ExpLineChart::create();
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

class ExpLineChart : public tk::Layer {
public:
    static constexpr float kXStep = 80;
    static constexpr float kRowFraction = 0.085f;         // grid line spacing, of H
    static constexpr float kLeftMarginFraction = 0.1f;    // the plot's x offset, of W
    static constexpr float kGridEndFraction = 0.95f;      // the grid lines' right end, of W
    static constexpr float kAxisLabelFraction = 0.05f;    // the axis labels' centre, of W
    static constexpr float kBottomOffset = 30;            // the lowest grid line's y
    static constexpr float kCircleRadius = 5;
    static constexpr float kLowLabelRow = -80;            // even points' labels
    static constexpr float kHighLabelRow = -30;           // odd points' labels
    static constexpr float kAxisFontSize = 35;
    static constexpr float kPointFontSize = 30;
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

    static std::shared_ptr<ExpLineChart> create();
    bool init() override;

    // Replaces the series: one point and one label per entry, in order
    // ("36.60|3-2016"; a value that is no number reads as 0, an entry without
    // '|' has an empty label), or the placeholder point for none. Called
    // once, before the chart is first drawn; until then it shows the grid
    // alone.
    void setData(const std::vector<std::string>& entries);
    // The largest absolute y of the points, at least 10.
    static double getMaxValue(const std::vector<tk::Vec2>& points);

    const std::vector<tk::Vec2>& points() const { return m_points; }
    const std::vector<std::string>& labels() const { return m_labels; }
    const ChartAxis& axis() const { return m_axis; }
    // Where point i is drawn in the chart's space, with the plot at rest
    // (no drag): (x + 0.1 W, y · scale + 30).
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

    void makeLabels();
    void layout();
    float rowHeight() const { return getContentSize().height * kRowFraction; }
    float valueScale() const { return rowHeight() / float(m_axis.interval); }
    void drawGrid(tk::DrawContext& dc);
    void drawLine(tk::DrawContext& dc);
    void setFrameInterval(double seconds);
    bool touchBegan(tk::Touch& touch);
    void touchMoved(tk::Touch& touch);

    std::vector<tk::Vec2> m_points;
    std::vector<std::string> m_labels;
    ChartAxis m_axis;
    int m_passes = 0;
    float m_minOffset = 0;
    bool m_dragging = false;

    std::shared_ptr<tk::CustomDraw> m_grid;
    std::vector<std::shared_ptr<tk::Label>> m_axisLabels;
    std::shared_ptr<Viewport> m_viewport;
    std::shared_ptr<tk::CustomDraw> m_plot;  // moves sideways; holds the point labels
    std::vector<std::shared_ptr<tk::Label>> m_pointLabels;
};

}  // namespace nm
