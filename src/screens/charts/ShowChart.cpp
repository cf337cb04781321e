/*
 * Builds the screen once and afterwards only switches what is visible. The frame is measured, the
 * buttons and title are placed, the series are read, and both charts are made from them. The order
 * matters: the charts take their height from the title's layout and their points from m_series,
 * and showChart needs both chart layers and the title to exist. Later a button's tag runs through
 * onButtonTouch to showChart, which reads no data again.
 */
#include "screens/charts/ShowChart.h"

#include <algorithm>

#include "screens/charts/ExpLineChart.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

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

    // The buttons' centre, half a button above their lower edge, so that a taller button grows
    // upwards and leaves the title's room alone.
    const float y = h - kButtonsBelowTop + captionedButtonHeight(ctx()) / 2;
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    m_temperButton = addCaptionedButton(ctx(), *menu, *m_content,
                       {kTemperature, LocalizedString(ctx(), "temperrature"), {0.75f * w, y}, 0.5f * w, "temperatureButton", ButtonRole::Secondary, kCaptionSize, false},
                       report);
    m_weightButton = addCaptionedButton(ctx(), *menu, *m_content, {kWeight, LocalizedString(ctx(), "weight"), {0.25f * w, y}, 0.5f * w, "weightButton", ButtonRole::Secondary, kCaptionSize, false},
                       report);

    // Which chart is shown, and in what: under the buttons, over the chart.
    m_title = tk::Label::createWithTTF(ctx(), "", theme::font::kUi, kTitleSize);
    m_title->setColor(theme::kText);
    m_title->setName("chartTitle");
    // On a short frame the chart gives up height so that the title keeps its
    // room under the buttons.
    const float buttonsBottom = y - captionedButtonHeight(ctx()) / 2;
    // With h = 1280 the buttons end at 880, so the chart gets min(704, 880 - 100 - 230.4) = 549.6;
    // from a height of about 1852 the full kChartHeight fits.
    m_chartHeight = std::min(kChartHeight * h, buttonsBottom - kTitleRoom - kChartBottom * h);
    m_title->setPosition(0.5f * w, (buttonsBottom + kChartBottom * h + m_chartHeight) / 2);
    m_content->addChild(m_title, 6);

    getAllData();
    addWeightChart();
    addTemperChart();
    showChart(kWeight);
}

// The nm:: is needed: inside the class the plain name finds this method, which takes no argument,
// and hides the free function.
void ShowChart::getAllData() { m_series = nm::getAllData(store()); }

// Makes one chart on a named layer of its own and hands back both, the layer through the
// reference, so that showChart can hide a chart by its layer. m_chartHeight must already be set.
std::shared_ptr<ExpLineChart> ShowChart::addChart(const char* layerName, const std::vector<std::string>& series,
                                                  const ChartLook& look, std::shared_ptr<tk::Layer>& layer) {
    layer = tk::Layer::create();
    layer->setName(layerName);
    m_frameLayer->addChild(layer);
    auto chart = ExpLineChart::create(ctx().director());
    chart->setLook(look);
    chart->setData(series);
    chart->setPosition(0, kChartBottom * m_frame.size.height);
    chart->setContentSize({m_frame.size.width, m_chartHeight});
    layer->addChild(chart, 5);
    return chart;
}

void ShowChart::addWeightChart() {
    m_weightChart = addChart("weightChart", m_series.weight,
                             {LocalizedString(ctx(), "chartUnitWeight"), kLeastWeightSpan, LocalizedString(ctx(), "chartNoWeight")},
                             m_weightLayer);
    m_weightLayer->setVisible(true);
}

void ShowChart::addTemperChart() {
    m_temperChart = addChart("temperatureChart", m_series.temperature,
                             {LocalizedString(ctx(), "chartUnitTemperature"), kLeastTemperatureSpan,
                              LocalizedString(ctx(), "chartNoTemperature")},
                             m_temperLayer);
    m_temperLayer->setVisible(false);
}

void ShowChart::onButtonTouch(int tag) {
    // showChart takes any tag but kTemperature for weight, so other tags must stop here.
    if (tag != kTemperature && tag != kWeight) return;
    showChart(tag);
}

void ShowChart::showChart(int tag) {
    const bool temperature = tag == kTemperature;
    m_temperLayer->setVisible(temperature);
    m_weightLayer->setVisible(!temperature);
    // The shown chart's button is filled, like a selected tab; the other
    // stays white.
    if (m_temperButton) m_temperButton->setColor(temperature ? theme::kButtonPrimary : theme::kButtonSecondary);
    if (m_weightButton) m_weightButton->setColor(temperature ? theme::kButtonSecondary : theme::kButtonPrimary);
    m_title->setString(LocalizedString(ctx(), temperature ? "chartTitleTemperature" : "chartTitleWeight"));
    // One line, shrunk where it would not fit across.
    const float room = kTitleWidthFraction * m_frame.size.width, wide = m_title->getContentSize().width;
    m_title->setScale(wide > room ? room / wide : 1);
}

// False as well while the temperature layer is not yet built.
bool ShowChart::showsTemperature() const { return m_temperLayer && m_temperLayer->isVisible(); }

}  // namespace nm
