#pragma once
// DayNotePlaceholder: stands in for the day note screen until that exists.
// It shows the calendar date it was handed (as the day note screen will
// receive it) and carries the slide-out menu; the back key returns home.
#include <ctime>
#include <memory>

#include "app/Screen.h"

namespace nm {

class DayNotePlaceholder : public Screen {
public:
    static tk::ScenePtr createScene(const std::tm& date) { return Screen::makeScene<DayNotePlaceholder>(date); }
    bool init(const std::tm& date);

    const std::tm& date() const { return m_date; }
    const char* className() const override { return "DayNotePlaceholder"; }

protected:
    void onBackKey() override { goTo(ScreenId::Home); }

private:
    std::tm m_date{};
};

}  // namespace nm
