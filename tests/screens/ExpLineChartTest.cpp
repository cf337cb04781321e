// The line chart widget: where its points, grid and labels go, what it draws,
// what it costs while nothing changes, and the sideways drag that brings
// points past the right edge into view.
#include <SDL.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "screens/charts/ExpLineChart.h"
#include "toolkit/Label.h"

namespace nmtest {
namespace {

using nm::ExpLineChart;
using Strings = std::vector<std::string>;

// Monthly entries "value|m-y" from January 2015 on.
Strings months(const std::vector<float>& values) {
    Strings out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char entry[64];
        // Months run from 1 to 12 and carry into the year: index 0 gives "1-2015", 11 gives
        // "12-2015" and 12 gives "1-2016". The value keeps two decimals, so 36.5 is written
        // "36.50".
        std::snprintf(entry, sizeof entry, "%.2f|%zu-%zu", values[i], i % 12 + 1, 2015 + i / 12);
        out.push_back(entry);
    }
    return out;
}

// Every pixel of the frame drawn now, read once.
class Frame {
public:
    // The capture is taken here, so a Frame shows the chart as it was at this moment. After a drag
    // or a new scene, a new Frame is needed.
    explicit Frame(tk::Director& d) : m_d(d), m_shot(d.capture()) {}
    ~Frame() { SDL_FreeSurface(m_shot); }
    // Each Frame frees its own surface, so a copy would free the same one twice.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    // Design coordinates rise upwards while pixel rows run downwards, hence the subtraction: with
    // a visible height of 640 at scale 1, y = 140 is read from row 500. A position outside the
    // frame is clamped and gives the nearest edge pixel, so callers who need a true reading must
    // keep their points on the screen.
    tk::Color3B at(tk::Vec2 design) const {
        int px = std::clamp(int(design.x * m_d.pixelScale()), 0, m_shot->w - 1);
        int py = std::clamp(int((m_d.visibleSize().height - design.y) * m_d.pixelScale()), 0, m_shot->h - 1);
        auto* p = static_cast<Uint8*>(m_shot->pixels) + py * m_shot->pitch + px * 3;
        return {p[0], p[1], p[2]};
    }
    // Pixels of the colour within a design rectangle.
    int count(tk::Rect r, tk::Color4B c) const {
        // Steps by the width of one pixel in design units, so the result is in pixels, not units.
        // At scale 2 the step is 0.5, and a rectangle of 10 by 4 units is read at 20 by 8 places.
        int n = 0;
        for (float y = r.minY(); y < r.maxY(); y += 1 / m_d.pixelScale())
            for (float x = r.minX(); x < r.maxX(); x += 1 / m_d.pixelScale())
                if (isColour(at({x, y}), c)) ++n;
        return n;
    }
    // Compares channel by channel and ignores the alpha of `c`. The tolerance takes in slight
    // blending: against 255, a channel of 226 still matches and one of 224 does not.
    static bool isColour(tk::Color3B p, tk::Color4B c, int tolerance = 30) {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    }

private:
    tk::Director& m_d;
    SDL_Surface* m_shot;
};

// Puts a single chart in a scene of its own and reads it back both through its accessors and from
// the pixels. A test that needs a unit or an empty text sets m_look before it calls show(), which
// hands the look over with the data.
class LineChart : public ScreenTest {
protected:
    static constexpr tk::Size kSize{960, 400};
    // The chart is raised because its point labels hang below its own bottom edge, at -30 and -80;
    // from here they land at 110 and 60, still on the screen.
    static constexpr tk::Vec2 kOrigin{0, 140};

    // A scene holding one chart of these entries, running.
    ExpLineChart& show(const Strings& entries) {
        // A further call replaces m_chart, and the helpers below then read the new chart. The
        // chart is fully set up before its scene runs, so its first frame already shows the data.
        m_chart = ExpLineChart::create(ctx().director());
        m_chart->setLook(m_look);
        m_chart->setData(entries);
        m_chart->setPosition(kOrigin);
        m_chart->setContentSize(kSize);
        run([this] {
            auto scene = tk::Scene::create();
            scene->addChild(m_chart);
            return scene;
        }, kLandscape);
        return *m_chart;
    }
    // Point i on screen, with the plot where it is now.
    tk::Vec2 onScreen(std::size_t i) const {
        // drawnPoint() does not include the drag, so the plot's offset is added here, to x alone
        // as the plot only moves sideways. A position taken before a drag is out of date after it.
        tk::Vec2 p = m_chart->drawnPoint(i);
        return m_chart->convertToWorldSpace({p.x + m_chart->plotOffset(), p.y});
    }
    std::vector<tk::Label*> labelsNamed(const char* name) const {
        std::vector<tk::Label*> out;
        collect(m_chart, name, out);
        return out;
    }
    static void collect(const tk::NodePtr& n, const char* name, std::vector<tk::Label*>& out) {
        // The cast is unchecked, so only names given to labels may be asked for. The walk is depth
        // first in sorted order, and the tests count on this when they match the k-th label to the
        // k-th point.
        if (n->getName() == name) out.push_back(static_cast<tk::Label*>(n.get()));
        for (const auto& c : n->sortedChildren()) collect(c, name, out);
    }
    Strings texts(const char* name) const {
        Strings out;
        for (auto* l : labelsNamed(name)) out.push_back(l->getString());
        return out;
    }
    int magentaPixels() {
        // Looks for the line's colour over the chart's whole rectangle. Only segments are drawn in
        // it, so 0 means that no two points were joined.
        Frame frame(ctx().director());
        return frame.count({kOrigin.x, kOrigin.y, kSize.width, kSize.height}, ExpLineChart::kLineColor);
    }

    std::shared_ptr<ExpLineChart> m_chart;
    nm::ChartLook m_look;
};

TEST_F(LineChart, AnEmptySeriesDrawsNoPointAndNoGridButSaysThereIsNothingYet) {
    m_look = {"kg", 4, "No weight noted yet."};
    ExpLineChart& chart = show({});
    EXPECT_TRUE(chart.points().empty());
    EXPECT_TRUE(chart.axis().empty);
    EXPECT_TRUE(texts("axisLabel").empty());
    EXPECT_TRUE(texts("axisUnit").empty());
    EXPECT_EQ(texts("chartEmpty"), Strings{"No weight noted yet."});
    Frame frame(ctx().director());
    tk::Rect area{kOrigin.x, kOrigin.y, kSize.width, kSize.height};
    // With no points there must be no circle, and with an empty axis no grid line, anywhere in the
    // chart's area.
    EXPECT_EQ(frame.count(area, ExpLineChart::kCircleColor), 0);
    EXPECT_EQ(frame.count(area, ExpLineChart::kGridColor), 0);
}

TEST_F(LineChart, PointsStandOneStepApartOnAnAxisFittedToThem) {
    m_look = {"°C", 1, ""};
    // The third entry has a text that is no number and the fourth has no bar, so both kinds of
    // incomplete entry are tried beside two good ones. Each still takes its place in the series.
    ExpLineChart& chart = show({"36.60|6-2015", "37.20|7-2015", "abc|8-2015", "36.90"});
    ASSERT_EQ(chart.points().size(), 4u);
    EXPECT_EQ(chart.points()[1], tk::Vec2(160, 37.2f));
    EXPECT_EQ(chart.points()[2].y, 0);                           // no number
    EXPECT_EQ(chart.labels(), (Strings{"6-2015", "7-2015", "8-2015", ""}));  // no label part
    // The 0 of the text that is no number pulls the axis down to 0.
    EXPECT_EQ(texts("axisLabel"), (Strings{"0", "10", "20", "30", "40", "50"}));
    EXPECT_EQ(texts("axisUnit"), Strings{"°C"});
    // Six axis labels bound five rows, so a row is a fifth of the plot's height and here stands
    // for 10 units of value. The lowest line lies 30 above the chart's bottom.
    const float row = kSize.height * ExpLineChart::kPlotFraction / 5;
    EXPECT_FLOAT_EQ(chart.gridLineY(0), 30);
    EXPECT_FLOAT_EQ(chart.gridLineY(5), 30 + 5 * row);
    // The second point lies one step of 160 along, and the plot begins a tenth of the width in, 96
    // of 960. Its height is 3.72 rows above the lowest line.
    EXPECT_FLOAT_EQ(chart.drawnPoint(1).x, 160 + 96);
    EXPECT_FLOAT_EQ(chart.drawnPoint(1).y, 37.2f * row / 10 + 30);
    // Axis labels sit on their lines at 0.05 W, the unit above the top one;
    // each point's label under it.
    auto axis = labelsNamed("axisLabel");
    ASSERT_EQ(axis.size(), 6u);
    EXPECT_EQ(axis[5]->getPosition(), tk::Vec2(48, chart.gridLineY(5)));
    EXPECT_GT(labelsNamed("axisUnit")[0]->getPositionY(), chart.gridLineY(5));

    Frame frame(ctx().director());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Frame::isColour(frame.at(onScreen(i)), ExpLineChart::kCircleColor)) << i;
    // Halfway between two points is clear of both circles, so the colour found there is that of
    // the segment.
    tk::Vec2 between = (onScreen(0) + onScreen(1)) * 0.5f;
    EXPECT_TRUE(Frame::isColour(frame.at(between), ExpLineChart::kLineColor));
    tk::Vec2 gridMiddle = chart.convertToWorldSpace({0.5f * kSize.width, chart.gridLineY(3)});
    // A thin line may fall on a neighbouring pixel row, so a small band around it is searched
    // instead of one exact point.
    EXPECT_GT(frame.count({gridMiddle.x - 5, gridMiddle.y - 2, 10, 4}, ExpLineChart::kGridColor), 0);
}

TEST_F(LineChart, OnePointAloneStandsMidAxisWithItsCircleAndNoSegment) {
    m_look = {"kg", 4, ""};
    show({"62.00|3-2016"});
    EXPECT_EQ(texts("axisLabel"), (Strings{"59", "60", "61", "62", "63", "64", "65"}));
    // The axis reaches three units to either side of the lone value, which puts 62 on the middle
    // one of seven lines.
    EXPECT_FLOAT_EQ(m_chart->drawnPoint(0).y, m_chart->gridLineY(3));  // not on the floor
    // Its value is written over it; the first point has no room on its left
    // before the axis labels, so the value starts over it.
    auto latest = labelsNamed("latestValue");
    ASSERT_EQ(latest.size(), 1u);
    // The value is written with one decimal, though the entry has two, and is followed by the unit
    // from the look.
    EXPECT_EQ(latest[0]->getString(), "62.0 kg");
    tk::Rect box = latest[0]->getBoundingBox();
    EXPECT_GT(box.minY(), m_chart->drawnPoint(0).y);
    EXPECT_NEAR(box.minX(), m_chart->drawnPoint(0).x - ExpLineChart::kCircleRadius, 0.5f);
    EXPECT_EQ(magentaPixels(), 0);
    EXPECT_TRUE(Frame::isColour(Frame(ctx().director()).at(onScreen(0)), ExpLineChart::kCircleColor));
    // A second point gives the chart one segment, which also shows that the count of 0 above came
    // from the missing segment and not from a colour that is never found.
    show({"55.50|3-2016", "56.00|4-2016"});
    EXPECT_GT(magentaPixels(), 0);
    // Later points have room: the newest value ends over its point.
    box = labelsNamed("latestValue")[0]->getBoundingBox();
    EXPECT_NEAR(box.maxX(), m_chart->drawnPoint(1).x + ExpLineChart::kCircleRadius, 0.5f);
}

TEST_F(LineChart, TwelveMonthsAlternateTheirLabelsBetweenTwoRows) {
    show(months({36.5f, 36.6f, 36.7f, 36.8f, 36.9f, 37, 36.9f, 36.8f, 36.7f, 36.6f, 36.5f, 36.4f}));
    auto labels = labelsNamed("pointLabel");
    ASSERT_EQ(labels.size(), 12u);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // Both positions are the plot's own, without the drag's offset, so they must agree however
        // far the plot has been moved.
        EXPECT_FLOAT_EQ(labels[k]->getPositionX(), m_chart->drawnPoint(k).x) << k;
        EXPECT_FLOAT_EQ(labels[k]->getPositionY(), k % 2 == 0 ? -80.f : -30.f) << k;
    }
    EXPECT_EQ(labels[11]->getString(), "12-2015");
}

TEST_F(LineChart, ANegativeValueGetsAnAxisThatReachesBelowZero) {
    ExpLineChart& chart = show({"-12.00|1-2016", "5.00|2-2016"});
    // The steps are 5 wide. The axis goes down past -12 to -15, and up to 10 although 5 is itself
    // a step, so neither point touches the lowest or highest line.
    EXPECT_EQ(texts("axisLabel"), (Strings{"-15", "-10", "-5", "0", "5", "10"}));
    EXPECT_GT(chart.drawnPoint(0).y, chart.gridLineY(0));
    EXPECT_LT(chart.drawnPoint(1).y, chart.gridLineY(5));
}

TEST_F(LineChart, LabelsAreMadeOnceAndAStillChartDrawsNothingBetweenFrames) {
    ExpLineChart& chart = show(months({52, 53, 54}));
    auto before = labelsNamed("pointLabel");
    auto axisBefore = labelsNamed("axisLabel");
    // Both counters are read after the first drawing, so whatever they gain from here on is
    // drawing that a still chart did not need.
    int passes = chart.drawPasses();
    EXPECT_GE(passes, 1);
    std::uint64_t presented = ctx().director().framesPresented();

    drive().advance(30);  // 150 frames at the chart's interval
    EXPECT_EQ(ctx().director().framesPresented(), presented);
    EXPECT_EQ(chart.drawPasses(), passes);

    // One request must cost exactly one pass: the first frame draws and the second finds nothing
    // left to do.
    ctx().director().requestRedraw();
    drive().frame();
    drive().frame();
    EXPECT_EQ(chart.drawPasses(), passes + 1);
    // The vectors hold pointers, so being equal means the very same label objects are still in
    // use, not new ones with the same text.
    EXPECT_EQ(labelsNamed("pointLabel"), before);
    EXPECT_EQ(labelsNamed("axisLabel"), axisBefore);
}

TEST_F(LineChart, FramesAreSlowWhileAChartIsShownAndFastAgainOnceItLeaves) {
    show(months({52}));
    EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kChartFrameInterval);
    // Here one chart leaves as another enters. Were the fast interval put back after the new chart
    // had set its slow one, this would fail.
    show(months({53}));  // one chart's scene replacing another's
    EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kChartFrameInterval);
    // m_chart still holds the chart, so it is not destroyed here. The interval has to be restored
    // by its leaving the scene.
    run([] { return tk::Scene::create(); }, kLandscape);
    EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kFrameInterval);
}

// Ten months fit the 960 units; the eleventh lies past the right edge.
TEST_F(LineChart, PointsThatFitStayPutUnderADrag) {
    ExpLineChart& chart = show(months(std::vector<float>(10, 36.5f)));
    EXPECT_FALSE(chart.isDraggable());
    tk::Vec2 at = chart.convertToWorldSpace({500, 200});
    drive().drag(at.x, at.y, at.x + 300, at.y);
    EXPECT_EQ(chart.plotOffset(), 0);
    // A point label is centred under its point, so half its width is added to find its right edge;
    // the last one must end inside the chart.
    EXPECT_LE(onScreen(9).x + labelsNamed("pointLabel")[9]->getContentSize().width / 2, kSize.width);
}

// Starts every test with fourteen months, more than the ten that fit, so that there is always
// something to drag. The weights rise evenly from 52 to 52 + 13 * 16 / 13 = 68.
class LineChartDrag : public LineChart {
protected:
    void SetUp() override {
        LineChart::SetUp();
        std::vector<float> weights;
        for (int i = 0; i < 14; ++i) weights.push_back(52 + i * 16 / 13.f);
        show(months(weights));
    }
    // The right edge on screen of the label under point k, with the plot where it is now.
    float labelRight(std::size_t k) {
        auto* label = labelsNamed("pointLabel")[k];
        return m_chart->convertToWorldSpace({m_chart->drawnPoint(k).x + m_chart->plotOffset(), 0}).x +
               label->getContentSize().width / 2;
    }
    // Begins in the middle of the plot. A positive dx pulls the plot to the right and brings older
    // months into view. The distance may run far off the screen, which the tests use to push
    // against both ends.
    void dragBy(float dx) {
        tk::Vec2 at = m_chart->convertToWorldSpace({480, 200});
        drive().drag(at.x, at.y, at.x + dx, at.y);
    }
};

TEST_F(LineChartDrag, OpensWithTheNewestMonthFullyInViewAtTheRight) {
    ASSERT_TRUE(m_chart->isDraggable());
    // The offset runs from minOffset(), where the newest month is in view, up to 0, where the
    // oldest is.
    EXPECT_EQ(m_chart->plotOffset(), m_chart->minOffset());
    EXPECT_LE(labelRight(13), kSize.width);
    EXPECT_GT(onScreen(13).x, kSize.width * ExpLineChart::kGridEndFraction - ExpLineChart::kXStep);
    // The oldest months wait beyond the left end of the grid, clipped away
    // where they would stand over the axis labels.
    EXPECT_LT(onScreen(0).x, m_chart->viewLeft());
    // Ends as the newest point still left of the view's edge, which makes hidden + 1 the first one
    // in view. Starting at 0 is right because the oldest point was just found to be hidden.
    std::size_t hidden = 0;
    while (hidden < 13 && onScreen(hidden + 1).x < m_chart->viewLeft()) ++hidden;
    // The hidden point must still lie on the screen with its whole circle. Further left,
    // Frame::at() would clamp to the edge pixel and the missing circle would prove nothing.
    ASSERT_GT(onScreen(hidden).x, ExpLineChart::kCircleRadius);
    Frame frame(ctx().director());
    EXPECT_FALSE(Frame::isColour(frame.at(onScreen(hidden)), ExpLineChart::kCircleColor));
    EXPECT_TRUE(Frame::isColour(frame.at(onScreen(hidden + 1)), ExpLineChart::kCircleColor));
    EXPECT_TRUE(Frame::isColour(frame.at(onScreen(13)), ExpLineChart::kCircleColor));
}

TEST_F(LineChartDrag, ADragReachesTheOldestMonthAndBackButNoFurther) {
    auto axisBefore = labelsNamed("axisLabel").back()->getPosition();
    dragBy(100);
    // The plot follows the pointer one to one: 100 units of drag are 100 units of offset.
    EXPECT_FLOAT_EQ(m_chart->plotOffset(), m_chart->minOffset() + 100);
    EXPECT_EQ(labelsNamed("axisLabel").back()->getPosition(), axisBefore);  // the axis stays put

    // Far more than the way left, so the offset must stop at exactly 0 and not carry the oldest
    // month away from the axis.
    dragBy(2000);
    EXPECT_EQ(m_chart->plotOffset(), 0);
    EXPECT_TRUE(Frame::isColour(Frame(ctx().director()).at(onScreen(0)), ExpLineChart::kCircleColor));
    EXPECT_GT(onScreen(0).x, m_chart->viewLeft());

    dragBy(-2000);
    EXPECT_EQ(m_chart->plotOffset(), m_chart->minOffset());
    EXPECT_LE(labelRight(13), kSize.width);
}

TEST_F(LineChartDrag, TheWheelMovesThePlotToo) {
    tk::Vec2 at = m_chart->convertToWorldSpace({480, 200});
    drive().wheel(at.x, at.y, 1);
    EXPECT_FLOAT_EQ(m_chart->plotOffset(), m_chart->minOffset() + ExpLineChart::kWheelStep);
    // Only one step lies between here and the end, so five steps back must stop at minOffset().
    drive().wheel(at.x, at.y, -5);
    EXPECT_EQ(m_chart->plotOffset(), m_chart->minOffset());
}

}  // namespace
}  // namespace nmtest
