#include "screens/charts/ShowChart.h"

#include "screens/charts/ExpLineChart.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "ui/AppContext.h"
#include "ui/CaptionedButton.h"
#include "ui/FastCode.h"

namespace nm {

bool ShowChart::init() {
    if (!Layer::init()) return false;
    if (!initScreen({ScreenId::Chart, "img/bg3.jpg", true, AdScreen::Chart})) return false;
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    addControlFirst();
    return true;
}

void ShowChart::addControlFirst() {
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);

    m_frameLayer = m_frame.makeLayer();
    addChild(m_frameLayer, 1);
    const float w = m_frame.size.width, h = m_frame.size.height;
    m_content = tk::Layer::create();
    m_content->setContentSize(m_frame.size);
    m_frameLayer->addChild(m_content);
    auto menu = tk::Menu::create();
    m_content->addChild(menu);

    const float y = h - kButtonsBelowTop + captionedButtonHeight() / 2;
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    addCaptionedButton(*menu, *m_content,
                       {kTemperature, "temperrature", {0.75f * w, y}, 0.5f * w, "temperatureButton", ButtonRole::Secondary, kCaptionSize, false},
                       report);
    addCaptionedButton(*menu, *m_content, {kWeight, "weight", {0.25f * w, y}, 0.5f * w, "weightButton", ButtonRole::Secondary, kCaptionSize, false},
                       report);

    getAllData();
    addWeightChart();
    addTemperChart();
}

void ShowChart::getAllData() { m_series = nm::getAllData(store()); }

std::shared_ptr<ExpLineChart> ShowChart::addChart(const char* layerName, const std::vector<std::string>& series,
                                                  std::shared_ptr<tk::Layer>& layer) {
    layer = tk::Layer::create();
    layer->setName(layerName);
    m_frameLayer->addChild(layer);
    auto chart = ExpLineChart::create();
    chart->setData(series);
    chart->setPosition(0, kChartBottom * m_frame.size.height);
    chart->setContentSize({m_frame.size.width, kChartHeight * m_frame.size.height});
    layer->addChild(chart, 5);
    return chart;
}

void ShowChart::addWeightChart() {
    m_weightChart = addChart("weightChart", m_series.weight, m_weightLayer);
    m_weightLayer->setVisible(true);
}

void ShowChart::addTemperChart() {
    m_temperChart = addChart("temperatureChart", m_series.temperature, m_temperLayer);
    m_temperLayer->setVisible(false);
}

void ShowChart::onButtonTouch(int tag) {
    if (tag != kTemperature && tag != kWeight) return;
    m_temperLayer->setVisible(tag == kTemperature);
    m_weightLayer->setVisible(tag == kWeight);
}

bool ShowChart::showsTemperature() const { return m_temperLayer && m_temperLayer->isVisible(); }

}  // namespace nm
