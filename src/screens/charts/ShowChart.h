#pragma once
// ShowChart: the temperature and weight charts, one month a point. Two
// buttons switch between the charts (weight is shown first); the back key
// returns to the home screen, and the slide-out menu leads elsewhere.
//
// The series are read from the day records once, while the screen is built
// (ChartSeries.h), and not refreshed while it stays up; nothing here writes
// a day. Building the screen stores "ad" = false and hides the banner; the
// back key goes home first and then applies the advert chance (home sets the
// flag before it is read).
//
// Both charts exist for the whole life of the screen; a button only shows
// one chart layer and hides the other, fills its own button as the selected
// tab and sets the title over the chart (what it shows, in what unit). Layout is in the units of the
// screen's LayoutFrame; the background and the menu cover the real visible
// area.
//
// Threading: UI thread only.
#include <memory>

#include "model/ChartSeries.h"
#include "ui/LayoutFrame.h"
#include "context/Screen.h"

namespace tk {
class Label;
class Layer;
}  // namespace tk

namespace nm {

class ExpLineChart;
class MyMenuItemSprite;
struct ChartLook;

class ShowChart : public ScreenOf<ShowChart, "ShowChart"> {
public:
    enum Tag { kWeight = 0, kTemperature = 1 };
    // The buttons' lower edge lies this far below the top of the frame.
    static constexpr float kButtonsBelowTop = 400;
    static constexpr float kChartBottom = 0.18f;  // of the frame's height
    static constexpr float kChartHeight = 0.55f;
    static constexpr float kCaptionSize = 50;
    static constexpr float kTitleSize = 44;
    // Between the buttons and the chart's top: the title.
    static constexpr float kTitleRoom = 100;
    static constexpr float kTitleWidthFraction = 0.92f;  // the widest the title is drawn, of the width
    // The shortest value ranges of the axes: a few kilograms, one degree.
    static constexpr double kLeastWeightSpan = 4;
    static constexpr double kLeastTemperatureSpan = 1;

    bool init() override;

    // The menu, the buttons and their captions, then getAllData,
    // addWeightChart and addTemperChart.
    void addControlFirst() override;
    void getAllData();
    void addWeightChart();
    void addTemperChart();
    // The chart buttons (no touch sound); other tags do nothing.
    void onButtonTouch(int tag);

    const ChartSeries& series() const { return m_series; }
    bool showsTemperature() const;
    ExpLineChart& temperatureChart() const { return *m_temperChart; }
    ExpLineChart& weightChart() const { return *m_weightChart; }

private:
    std::shared_ptr<ExpLineChart> addChart(const char* layerName, const std::vector<std::string>& series,
                                           const ChartLook& look, std::shared_ptr<tk::Layer>& layer);
    void showChart(int tag);

    LayoutFrame m_frame;
    float m_chartHeight = 0;
    ChartSeries m_series;
    std::shared_ptr<tk::Layer> m_frameLayer;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::Layer> m_temperLayer, m_weightLayer;
    std::shared_ptr<ExpLineChart> m_temperChart, m_weightChart;
    std::shared_ptr<MyMenuItemSprite> m_temperButton, m_weightButton;
    std::shared_ptr<tk::Label> m_title;
};

}  // namespace nm
