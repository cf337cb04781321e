#include "screens/charts/ExpLineChart.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "model/ChartSeries.h"
#include "model/Pieces.h"
#include "toolkit/Director.h"
#include "toolkit/Renderer.h"
#include "ui/Theme.h"

namespace nm {

// The band the plot is seen through: while a band is set the plot is
// clipped to it across, and to nothing up and down (a negative value may
// hang below the chart).
class ExpLineChart::Viewport : public tk::Node {
public:
    const char* className() const override { return "ChartViewport"; }
    // Local x range; none when right <= left.
    void setBand(float left, float right) {
        m_left = left;
        m_right = right;
        requestRedraw();
    }
    void visit(tk::Renderer& renderer, const tk::Affine& parentWorld, std::uint8_t parentOpacity) override {
        if (m_right <= m_left) return Node::visit(renderer, parentWorld, parentOpacity);
        tk::Affine world = parentWorld * nodeToParentTransform();
        float left = world.apply({m_left, 0}).x, right = world.apply({m_right, 0}).x;
        renderer.pushClip(tk::Rect(left, 0, right - left, renderer.visibleHeight()));
        Node::visit(renderer, parentWorld, parentOpacity);
        renderer.popClip();
    }

private:
    float m_left = 0, m_right = 0;
};

std::shared_ptr<ExpLineChart> ExpLineChart::create(tk::Director& director) {
    auto chart = std::make_shared<ExpLineChart>();
    chart->m_director = &director;
    if (!chart->init()) return nullptr;
    return chart;
}

bool ExpLineChart::init() {
    if (!Layer::init()) return false;
    setName("chart");
    m_grid = tk::CustomDraw::create([this](tk::DrawContext& dc) { drawGrid(dc); });
    m_grid->setName("chartGrid");
    addChild(m_grid, 0);
    m_viewport = std::make_shared<Viewport>();
    addChild(m_viewport, 2);
    m_plot = tk::CustomDraw::create([this](tk::DrawContext& dc) { drawLine(dc); });
    m_plot->setName("chartPlot");
    m_viewport->addChild(m_plot);

    auto touch = std::make_shared<tk::TouchListener>();
    // The screen beneath gets the touch as well (it closes the menu) until
    // the plot is dragged.
    touch->swallow = false;
    touch->onBegan = [this](tk::Touch& t) { return touchBegan(t); };
    touch->onMoved = [this](tk::Touch& t) { touchMoved(t); };
    addTouchListener(touch);

    // Asked for at once: the chart's screen is being built, and it is the
    // next one shown.
    setFrameInterval(kChartFrameInterval);
    return true;
}

void ExpLineChart::setData(const std::vector<std::string>& entries) {
    m_points.clear();
    m_labels.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::string> parts = splitPieces(entries[i], '|');
        double value = parts.empty() ? 0 : readLeadingDecimal(parts[0]);
        m_points.push_back({kXStep * float(i + 1), float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)))});
        m_labels.push_back(parts.size() > 1 ? parts[1] : std::string());
    }
    refit();
}

void ExpLineChart::setLook(const ChartLook& look) {
    m_look = look;
    refit();
}

void ExpLineChart::refit() {
    std::vector<float> values;
    values.reserve(m_points.size());
    for (const tk::Vec2& p : m_points) values.push_back(p.y);
    m_axis = fitAxis(values, m_look.leastSpan);
    makeLabels();
    layout();
}

void ExpLineChart::makeLabels() {
    for (auto& label : m_axisLabels) label->removeFromParent();
    for (auto& label : m_pointLabels) label->removeFromParent();
    m_axisLabels.clear();
    m_pointLabels.clear();
    if (m_unitLabel) m_unitLabel->removeFromParent();
    if (m_emptyLabel) m_emptyLabel->removeFromParent();
    if (m_latestLabel) m_latestLabel->removeFromParent();
    m_unitLabel = m_emptyLabel = m_latestLabel = nullptr;
    if (m_axis.empty) {
        // No point at 0 on a made-up axis: the chart says there is nothing yet.
        const float W = getContentSize().width;
        m_emptyLabel = tk::Label::createWithTTF(m_director->runtime(), m_look.emptyText, theme::font::kUi, kEmptyFontSize,
                                                W > 0 ? kEmptyWidthFraction * W : 0, tk::TextAlign::Center);
        m_emptyLabel->setColor(theme::kQuiet);
        m_emptyLabel->setName("chartEmpty");
        addChild(m_emptyLabel, 1);
        return;
    }
    for (int i = 0; i < m_axis.lines; ++i) {
        auto label = tk::Label::createWithSystemFont(m_director->runtime(), m_axis.label(i), theme::font::kChart, kAxisFontSize);
        label->setColor(theme::kText);
        label->setName("axisLabel");
        addChild(label, 1);
        m_axisLabels.push_back(label);
    }
    if (!m_look.unit.empty()) {
        m_unitLabel = tk::Label::createWithSystemFont(m_director->runtime(), m_look.unit, theme::font::kChart, kAxisFontSize);
        m_unitLabel->setColor(theme::kText);
        m_unitLabel->setName("axisUnit");
        addChild(m_unitLabel, 1);
    }
    // The newest month's value written over its point, so that the latest
    // reading needs no guessing between grid lines.
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f%s%s", std::max(1, m_axis.decimals), double(m_points.back().y),
                      m_look.unit.empty() ? "" : " ", m_look.unit.c_str());
        m_latestLabel = tk::Label::createWithSystemFont(m_director->runtime(), text, theme::font::kChart, kPointFontSize);
        m_latestLabel->setColor(theme::kText);
        m_latestLabel->setName("latestValue");
        m_plot->addChild(m_latestLabel);
    }
    for (const std::string& text : m_labels) {
        auto label = tk::Label::createWithSystemFont(m_director->runtime(), text, theme::font::kChart, kPointFontSize);
        label->setColor(theme::kText);
        label->setName("pointLabel");
        m_plot->addChild(label);
        m_pointLabels.push_back(label);
    }
}

float ExpLineChart::rowHeight() const {
    return getContentSize().height * kPlotFraction / float(std::max(1, m_axis.lines - 1));
}

float ExpLineChart::gridLineY(int i) const { return kBottomOffset + float(i) * rowHeight(); }

tk::Vec2 ExpLineChart::drawnPoint(std::size_t i) const {
    const tk::Vec2& p = m_points[i];
    float y = float((double(p.y) - m_axis.low) / m_axis.step) * rowHeight();
    return {p.x + kLeftMarginFraction * getContentSize().width, y + kBottomOffset};
}

float ExpLineChart::viewLeft() const { return kLeftMarginFraction * getContentSize().width; }
float ExpLineChart::viewRight() const { return getContentSize().width; }

void ExpLineChart::layout() {
    const float W = getContentSize().width;
    for (int i = 0; i < int(m_axisLabels.size()); ++i)
        m_axisLabels[std::size_t(i)]->setPosition(kAxisLabelFraction * W, gridLineY(i));
    if (m_unitLabel) m_unitLabel->setPosition(kAxisLabelFraction * W, gridLineY(m_axis.lines - 1) + kUnitRise);
    if (m_emptyLabel) {
        m_emptyLabel->setMaxLineWidth(kEmptyWidthFraction * W);
        m_emptyLabel->setPosition(W / 2, getContentSize().height / 2);
    }
    float rightmost = 0;
    for (std::size_t k = 0; k < m_pointLabels.size(); ++k) {
        float x = drawnPoint(k).x;
        m_pointLabels[k]->setPosition(x, k % 2 == 0 ? kLowLabelRow : kHighLabelRow);
        // Above and to the left of the newest point, ending over it (it
        // reaches no farther right than the point), or starting over it
        // when there is no room left of it before the axis labels.
        if (m_latestLabel && k + 1 == m_pointLabels.size()) {
            const bool roomLeft = x + kCircleRadius - m_latestLabel->getContentSize().width >= viewLeft();
            m_latestLabel->setAnchorPoint({roomLeft ? 1.f : 0.f, 0});
            m_latestLabel->setPosition(roomLeft ? x + kCircleRadius : x - kCircleRadius,
                                       drawnPoint(k).y + kLatestRise);
        }
        float halfLabel = m_pointLabels[k]->getContentSize().width / 2;
        rightmost = std::max(rightmost, x + std::max(halfLabel, kCircleRadius));
    }
    // Opens on the newest month: the last point and its label just inside
    // the right edge.
    m_minOffset = W > 0 && rightmost > W ? W - kRightGap - rightmost : 0;
    m_plot->setPositionX(m_minOffset);
    if (isDraggable()) m_viewport->setBand(viewLeft(), viewRight());
    else m_viewport->setBand(0, 0);
}

void ExpLineChart::setContentSize(tk::Size s) {
    if (s == getContentSize()) return;
    Layer::setContentSize(s);
    layout();
}

float ExpLineChart::plotOffset() const { return m_plot->getPositionX(); }

void ExpLineChart::scrollBy(float dx) { m_plot->setPositionX(std::clamp(plotOffset() + dx, m_minOffset, 0.f)); }

namespace {

// A line never thinner than this many pixels: thinner ones break up into
// dashes where the chart is shown small (the portrait column in a landscape
// window).
constexpr float kThinnestGridPixels = 1;
constexpr float kThinnestLinePixels = 2;
constexpr float kSmallestCirclePixels = 3;

float widthFor(const tk::DrawContext& dc, float units, float thinnestPixels) {
    float ppu = dc.pixelsPerUnit();
    return ppu > 0 ? std::max(units, thinnestPixels / ppu) : units;
}

}  // namespace

void ExpLineChart::drawGrid(tk::DrawContext& dc) {
    if (m_axis.empty) return;
    const float W = getContentSize().width;
    const float width = widthFor(dc, kGridWidth, kThinnestGridPixels);
    for (int i = 0; i < m_axis.lines; ++i) {
        float y = gridLineY(i);
        dc.line({kLeftMarginFraction * W, y}, {kGridEndFraction * W, y}, width, kGridColor);
    }
}

void ExpLineChart::drawLine(tk::DrawContext& dc) {
    ++m_passes;
    const float width = widthFor(dc, kLineWidth, kThinnestLinePixels);
    for (std::size_t i = 1; i < m_points.size(); ++i) dc.line(drawnPoint(i - 1), drawnPoint(i), width, kLineColor);
    const float radius = widthFor(dc, kCircleRadius, kSmallestCirclePixels);
    for (std::size_t i = 0; i < m_points.size(); ++i) dc.filledCircle(drawnPoint(i), radius, kCircleColor);
}

void ExpLineChart::setFrameInterval(double seconds) {
    // Before it joins a scene the chart has no director of its own yet: it
    // sets the one it was made for.
    if (tk::Director* d = director()) d->setAnimationInterval(seconds);
    else if (m_director) m_director->setAnimationInterval(seconds);
}

void ExpLineChart::onEnter() {
    Layer::onEnter();
    // Also on entering: a chart screen that replaces another one enters
    // after the old one's charts have left.
    setFrameInterval(kChartFrameInterval);
}

void ExpLineChart::onExit() {
    setFrameInterval(kFrameInterval);
    Layer::onExit();
}

bool ExpLineChart::touchBegan(tk::Touch& touch) {
    m_dragging = false;
    if (!isDraggable()) return false;
    tk::Vec2 at = convertToNodeSpace(touch.location);
    float labelsBottom = kLowLabelRow - kPointFontSize;
    return at.x >= viewLeft() && at.x <= viewRight() && at.y >= labelsBottom && at.y <= getContentSize().height;
}

void ExpLineChart::touchMoved(tk::Touch& touch) {
    scrollBy(convertToNodeSpace(touch.location).x - convertToNodeSpace(touch.previous).x);
    if (!m_dragging && (touch.location - touch.start).length() > kDragSlop) {
        m_dragging = true;
        touch.takeOver();
    }
}

bool ExpLineChart::scrollWheel(tk::Vec2, float dy) {
    if (!isDraggable()) return false;
    scrollBy(dy * kWheelStep);
    return true;
}

}  // namespace nm
