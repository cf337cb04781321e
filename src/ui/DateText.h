#pragma once
// DateText: a date as the screens write it out, in the current language:
// "Tuesday, March 15, 2016", or with the day before the month
// ("Thứ Ba, 15 Tháng Ba, 2016") when the language puts it there.
#include <ctime>
#include <string>

namespace nm {

// Weekday (tm_wday), day, month and year of `date`.
std::string longDateText(const std::tm& date, bool dayBeforeMonth);
// Short weekday, day and month: "Tue, January 12" or "T3, 12 Tháng 1".
std::string shortDateText(const std::tm& date, bool dayBeforeMonth);

}  // namespace nm
