// The chart screen, built from a store of day notes and driven as a user
// drives it: the menu's chart button, the two chart buttons, a drag across a
// long series and the back key; checked against the scene and the host.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "ScreenTestSupport.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "screens/charts/ExpLineChart.h"
#include "screens/charts/ShowChart.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nmtest {
namespace {

using nm::ExpLineChart;
using nm::FastCode;
using nm::ShowChart;
using Strings = std::vector<std::string>;

std::tm march14() {
    std::tm date{};
    date.tm_mday = 14;
    date.tm_mon = 2;
    date.tm_year = 116;
    return date;
}

class ChartScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        storePregnancyStartedDaysAgo(60);
    }
    // Notes the way the day note screen saves them (index first, then the
    // value).
    void note(int day, int month, int year, nm::DayField field, const char* value) {
        std::string key = nm::dayKeyOf(day, month, year);
        nm::DayRecord record = nm::loadDay(*m_store, key);
        ASSERT_TRUE(nm::writeDayChange(*m_store, key, record, field, value));
    }
    // Temperatures over three months and weights over four, the days of a
    // month not in order.
    void storeSomeMonths() {
        note(20, 1, 2016, nm::DayField::Temperature, "36.60");
        note(3, 1, 2016, nm::DayField::Temperature, "36.80");  // January: 36.70
        note(3, 1, 2016, nm::DayField::Weight, "55.00");
        note(9, 12, 2015, nm::DayField::Weight, "54.20");
        note(14, 2, 2016, nm::DayField::Temperature, "37.10");
        note(14, 2, 2016, nm::DayField::Weight, "56.40");
        note(1, 3, 2016, nm::DayField::Temperature, "36.90");
        note(1, 3, 2016, nm::DayField::Weight, "57.00");
    }
    ShowChart& openChart(PixelSize size = kPhone) {
        run(ShowChart::createScene, size);
        ShowChart* s = screenAs<ShowChart>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // The chart the user sees now: exactly one of the two is shown.
    ExpLineChart* shownChart() {
        std::vector<tk::NodePtr> charts;
        collect(ctx().director().runningScene(), [](const tk::Node& n) {
            return std::string(n.className()) == "ExpLineChart" && n.isVisibleInTree();
        }, charts);
        EXPECT_EQ(charts.size(), 1u);
        return charts.empty() ? nullptr : static_cast<ExpLineChart*>(charts.front().get());
    }
    Strings shownTexts(const char* name) {
        std::vector<tk::NodePtr> labels;
        collect(ctx().director().runningScene(), [name](const tk::Node& n) {
            return n.getName() == name && n.isVisibleInTree();
        }, labels);
        Strings out;
        for (const auto& l : labels) out.push_back(l->describedText());
        return out;
    }
    static void collect(const tk::NodePtr& n, const std::function<bool(const tk::Node&)>& pred,
                        std::vector<tk::NodePtr>& out) {
        if (!n) return;
        if (pred(*n)) out.push_back(n);
        for (const auto& c : n->sortedChildren()) collect(c, pred, out);
    }
    void openLeftDrawerAndTapChart() {
        drive().tap(*drive().findByName("menuLeft"));
        drive().advance(FastCode::kDrawerOpenSeconds);
        auto chart = findTagIn(drive().findByName("leftDrawer"), FastCode::kMenuChart);
        ASSERT_NE(chart, nullptr);
        drive().tap(*chart);
    }
};

TEST_F(ChartScreen, BuildingClearsTheAdvertFlagHidesTheBannerAndSlowsTheFrames) {
    ASSERT_TRUE(nm::settings::setAdAllowed(*m_store, true));
    openChart();
    EXPECT_FALSE(nm::settings::adAllowed(*m_store));
    EXPECT_EQ(m_host->names(), Strings{"hideBannerAds"});
    EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kChartFrameInterval);
}

TEST_F(ChartScreen, ShowsTheWeightsFirstOnePointAMonthOldestFirst) {
    storeSomeMonths();
    ShowChart& screen = openChart();
    EXPECT_FALSE(screen.showsTemperature());
    ExpLineChart* chart = shownChart();
    ASSERT_EQ(chart, &screen.weightChart());
    EXPECT_EQ(chart->points().size(), 4u);
    EXPECT_EQ(shownTexts("pointLabel"), (Strings{"12-2015", "1-2016", "2-2016", "3-2016"}));
    EXPECT_EQ(shownTexts("axisLabel"), (Strings{"53", "54", "55", "56", "57", "58"}));
    EXPECT_EQ(shownTexts("axisUnit"), Strings{"kg"});
    EXPECT_EQ(shownTexts("chartTitle"), Strings{nm::LocalizedString(ctx(), "chartTitleWeight")});
    EXPECT_EQ(screen.series().temperature, (Strings{"36.70|1-2016", "37.10|2-2016", "36.90|3-2016"}));
}

TEST_F(ChartScreen, ButtonsSwitchTheChartAndTheShownChartsButtonKeepsIt) {
    storeSomeMonths();
    ShowChart& screen = openChart();
    auto weight = drive().findByName("weightButton");
    auto temperature = drive().findByName("temperatureButton");
    ASSERT_TRUE(weight && temperature);

    // The shown chart's button is filled like a selected tab; the title
    // says which chart it is.
    auto selected = [&] { return std::pair{weight->getColor(), temperature->getColor()}; };
    EXPECT_EQ(selected(), std::pair(nm::theme::kButtonPrimary, nm::theme::kButtonSecondary));
    drive().tap(*weight);
    EXPECT_EQ(shownChart(), &screen.weightChart());
    drive().tap(*temperature);
    EXPECT_EQ(shownChart(), &screen.temperatureChart());
    EXPECT_EQ(selected(), std::pair(nm::theme::kButtonSecondary, nm::theme::kButtonPrimary));
    EXPECT_EQ(shownTexts("chartTitle"), Strings{nm::LocalizedString(ctx(), "chartTitleTemperature")});
    EXPECT_EQ(shownTexts("axisUnit"), Strings{"°C"});
    EXPECT_EQ(shownTexts("pointLabel"), (Strings{"1-2016", "2-2016", "3-2016"}));
    EXPECT_EQ(shownTexts("axisLabel"), (Strings{"36.0", "36.5", "37.0", "37.5"}));
    drive().tap(*temperature);
    EXPECT_EQ(shownChart(), &screen.temperatureChart());
    drive().tap(*weight);
    EXPECT_EQ(shownChart(), &screen.weightChart());
    EXPECT_TRUE(ctx().sound().playedEffects().empty());  // the chart buttons are silent
}

TEST_F(ChartScreen, AnEmptyStoreSaysInBothChartsThatThereIsNothingToShowYet) {
    ShowChart& screen = openChart();
    EXPECT_TRUE(screen.weightChart().points().empty());
    EXPECT_EQ(shownTexts("chartEmpty"), Strings{nm::LocalizedString(ctx(), "chartNoWeight")});
    EXPECT_TRUE(shownTexts("axisLabel").empty());
    drive().tap(*drive().findByName("temperatureButton"));
    EXPECT_TRUE(screen.temperatureChart().points().empty());
    EXPECT_EQ(shownTexts("chartEmpty"), Strings{nm::LocalizedString(ctx(), "chartNoTemperature")});
}

TEST_F(ChartScreen, TheBackKeyGoesHomeWhereTheAdvertChanceStillApplies) {
    storeSomeMonths();
    // Building the chart clears the flag; home sets it again before the
    // chance is drawn, so over a few visits the full advert is asked for.
    for (int visit = 0; visit < 6; ++visit) {
        openChart();
        EXPECT_FALSE(nm::settings::adAllowed(*m_store));
        drive().back();
        ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
        EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kFrameInterval);
    }
    EXPECT_GT(m_host->count("showFullAds"), 0);
    EXPECT_LT(m_host->count("showFullAds"), 6);  // a chance, not always
}

TEST_F(ChartScreen, TheMenusChartButtonOpensTheChartFromEveryScreenThatCarriesTheMenu) {
    storeSomeMonths();
    const std::pair<const char*, std::function<tk::ScenePtr()>> starts[] = {
        {"home", [this] { return nm::MainScreen::createScene(ctx()); }},
        {"day note", [this] { return nm::ListNote::createScene(ctx(), march14()); }},
        {"chart", [this] { return ShowChart::createScene(ctx()); }},
    };
    for (const auto& [name, makeScene] : starts) {
        run(makeScene);
        openLeftDrawerAndTapChart();
        ShowChart* chart = screenAs<ShowChart>();
        ASSERT_NE(chart, nullptr) << name;
        EXPECT_EQ(chart->weightChart().points().size(), 4u) << name;
        EXPECT_DOUBLE_EQ(ctx().director().animationInterval(), ExpLineChart::kChartFrameInterval) << name;
    }
}

// Realistic notes: temperatures 36.2-37.4 over ten months, weights 52-68 kg
// over fourteen months (three days a month), at both window shapes.
class RealisticCharts : public ChartScreen, public ::testing::WithParamInterface<PixelSize> {
protected:
    void SetUp() override {
        ChartScreen::SetUp();
        std::srand(3);
        auto jitter = [](float span) { return (float(std::rand()) / float(RAND_MAX) - 0.5f) * span; };
        for (int i = 0; i < 14; ++i) {
            int month = (i + 1) % 12 + 1, year = i < 11 ? 2015 : 2016;  // February 2015 to March 2016
            for (int day : {3, 12, 24}) {
                char weight[16], temperature[16];
                std::snprintf(weight, sizeof weight, "%.2f", 52.5f + i * 15.f / 13 + jitter(0.8f));
                note(day, month, year, nm::DayField::Weight, weight);
                if (i < 4) continue;
                std::snprintf(temperature, sizeof temperature, "%.2f", 36.8f + jitter(1.2f));
                note(day, month, year, nm::DayField::Temperature, temperature);
            }
        }
    }
    // Saves the frame when NM_CHART_SHOTS names a folder (to look at them).
    void saveShot(const char* chart) {
        const char* dir = std::getenv("NM_CHART_SHOTS");
        if (!dir) return;
        std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
        drive().screenshot((std::filesystem::path(dir) / (std::string(chart) + "-" + size + ".png")).string());
    }
    // Everything the user reads lies inside the window; the plot's labels
    // (under the points, and the newest value) only where it is in view.
    void expectTextsInsideTheWindow(ExpLineChart& chart) {
        const tk::Size visible = ctx().director().visibleSize();
        std::vector<tk::NodePtr> labels;
        collect(ctx().director().runningScene(), [](const tk::Node& n) {
            return std::string(n.className()) == "Label" && n.isVisibleInTree();
        }, labels);
        const float viewLeft = chart.convertToWorldSpace({chart.viewLeft(), 0}).x;
        const float viewRight = chart.convertToWorldSpace({chart.viewRight(), 0}).x;
        for (const auto& label : labels) {
            tk::Size s = label->getContentSize();
            tk::Vec2 lo = label->convertToWorldSpace({0, 0}), hi = label->convertToWorldSpace({s.width, s.height});
            // Dragged away, or partly under the clip at either end.
            const bool inPlot = label->getName() == "pointLabel" || label->getName() == "latestValue";
            if (chart.isDraggable() && inPlot && (lo.x < viewLeft || hi.x > viewRight))
                continue;
            if (label->getName() == "menuLabel") continue;  // in a closed drawer, parked off screen
            EXPECT_GE(lo.x, 0) << label->describedText();
            EXPECT_LE(hi.x, visible.width) << label->describedText();
            EXPECT_GE(lo.y, 0) << label->describedText();
            EXPECT_LE(hi.y, visible.height) << label->describedText();
        }
    }
};

TEST_P(RealisticCharts, TenMonthsOfTemperatureFitAndFourteenOfWeightDragIntoView) {
    ShowChart& screen = openChart(GetParam());
    ExpLineChart& weight = screen.weightChart();
    ASSERT_EQ(weight.points().size(), 14u);
    EXPECT_EQ(shownTexts("axisLabel"), (Strings{"50", "55", "60", "65", "70"}));
    EXPECT_TRUE(weight.isDraggable());
    expectTextsInsideTheWindow(weight);
    saveShot("weight");

    // A drag across the chart brings the oldest month into view; the axis
    // labels stay where they were.
    auto axisLabel = findIn(drive().director().runningScene(), [](const tk::Node& n) {
        return n.getName() == "axisLabel" && n.isVisibleInTree();
    });
    tk::Vec2 axisBefore = axisLabel->convertToWorldSpace({0, 0});
    tk::Vec2 from = weight.convertToWorldSpace({0.3f * weight.getContentSize().width, 200});
    tk::Vec2 to = weight.convertToWorldSpace({0.95f * weight.getContentSize().width, 200});
    drive().drag(from.x, from.y, to.x, to.y);
    drive().drag(from.x, from.y, to.x, to.y);
    EXPECT_EQ(weight.plotOffset(), 0);
    EXPECT_EQ(axisLabel->convertToWorldSpace({0, 0}), axisBefore);
    expectTextsInsideTheWindow(weight);
    saveShot("weight-dragged");

    drive().tap(*drive().findByName("temperatureButton"));
    ExpLineChart& temperature = screen.temperatureChart();
    ASSERT_EQ(temperature.points().size(), 10u);
    EXPECT_EQ(shownTexts("axisLabel"), (Strings{"36.2", "36.4", "36.6", "36.8", "37.0", "37.2", "37.4"}));
    EXPECT_FALSE(temperature.isDraggable());
    expectTextsInsideTheWindow(temperature);
    saveShot("temperature");
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealisticCharts, ::testing::Values(kPhone, kLandscape), sizeName);

}  // namespace
}  // namespace nmtest
