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
// one chart layer and hides the other. Layout is in the units of the
// screen's LayoutFrame; the background and the menu cover the real visible
// area.
//
// Threading: UI thread only.
#include <memory>

#include "model/ChartSeries.h"
#include "ui/LayoutFrame.h"
#include "ui/Screen.h"

namespace tk {
class Layer;
}

namespace nm {

class ExpLineChart;

class ShowChart : public Screen {
public:
    enum Tag { kWeight = 0, kTemperature = 1 };
    // The buttons' lower edge lies this far below the top of the frame.
    static constexpr float kButtonsBelowTop = 400;
    static constexpr float kChartBottom = 0.18f;  // of the frame's height
    static constexpr float kChartHeight = 0.55f;
    static constexpr float kCaptionSize = 50;

    static std::shared_ptr<ShowChart> create() { return Screen::make<ShowChart>(); }
    static tk::ScenePtr createScene() { return Screen::makeScene<ShowChart>(); }
    bool init() override;
    const char* className() const override { return "ShowChart"; }

    // The menu, the buttons and their captions, then getAllData,
    // addWeightChart and addTemperChart.
    void addControlFirst();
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
                                           std::shared_ptr<tk::Layer>& layer);

    LayoutFrame m_frame;
    ChartSeries m_series;
    std::shared_ptr<tk::Layer> m_frameLayer;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::Layer> m_temperLayer, m_weightLayer;
    std::shared_ptr<ExpLineChart> m_temperChart, m_weightChart;
};

}  // namespace nm
