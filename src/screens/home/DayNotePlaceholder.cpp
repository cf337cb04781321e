/*
 * Turns the date it is given into two centred lines of text, the readable date and below it the
 * key from dayKeyOf, reading the store only for the order of day and month.
 */
#include "screens/home/DayNotePlaceholder.h"

#include <cstdio>

#include "app/LocalizedString.h"
#include "model/DayKey.h"
#include "model/Settings.h"
#include "toolkit/Label.h"
#include "util/FastCode.h"

namespace nm {

bool DayNotePlaceholder::init(const std::tm& date) {
    if (!initScreen({ScreenId::Placeholder, "img/bg1.jpg", true, std::nullopt})) return false;
    m_date = date;
    addChild(FastCode::getInstance().GetMnLayer(m_visibleSize), 5);

    // The weekday comes straight from tm_wday and is not worked out from the day, so the caller
    // must pass a normalised date, as mktime leaves it. tm_mon counts from 0, hence the + 1.
    std::string weekday = LocalizedString(std::string(FastCode::GetDayofWeek(date.tm_wday, false, true)));
    std::string month = LocalizedString(std::string(FastCode::GetMonthOfYear(date.tm_mon + 1)));
    char text[256];
    // For tm_mday 5, tm_mon 2 and tm_year 124 the date part is "5 March, 2024" here and "March 5,
    // 2024" otherwise, with the month's name localized.
    if (settings::isVietnameseDateOrder(*m_store))
        std::snprintf(text, sizeof text, "%s, %d %s, %d", weekday.c_str(), date.tm_mday, month.c_str(),
                      date.tm_year + 1900);
    else
        std::snprintf(text, sizeof text, "%s, %s %d, %d", weekday.c_str(), month.c_str(), date.tm_mday,
                      date.tm_year + 1900);
    auto line = tk::Label::createWithTTF(text, "UVNCatBienNhe_R.ttf", 60);
    line->setColor({90, 40, 80});
    line->setPosition(m_visibleSize.width / 2, m_visibleSize.height * 0.6f);
    line->setName("date");
    addChild(line, 1);

    auto key = tk::Label::createWithTTF(dayKeyOf(date), "UVNCatBienNhe_R.ttf", 40);
    key->setColor({90, 70, 80});
    key->setPosition(m_visibleSize.width / 2, m_visibleSize.height * 0.6f - 90);
    key->setName("dayKey");
    addChild(key, 1);
    return true;
}

}  // namespace nm
