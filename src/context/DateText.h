#pragma once
// DateText: a date as the screens write it out, in the current language:
// "Tuesday, March 15, 2016", or with the day before the month
// ("Thứ Ba, 15 Tháng Ba, 2016") when the language puts it there; and the
// home screen's countdown, "2 months  3 days  5 hours left".
#include <ctime>
#include <string>

#include "model/Pregnancy.h"

namespace nm {

class AppContext;

// Weekday (tm_wday), day, month and year of `date`.
std::string longDateText(AppContext& ctx, const std::tm& date, bool dayBeforeMonth);
// Short weekday, day and month: "Tue, January 12" or "T3, 12 Tháng 1".
std::string shortDateText(AppContext& ctx, const std::tm& date, bool dayBeforeMonth);

// The key for a count of `n`: `one` for exactly 1, `many` for every other
// number, 0 included ("0 months", "1 month", "21 months"). A language without
// plurals gives both keys the same text.
const char* countKey(long long n, const char* one, const char* many);

// The months, days and hours left, each with its unit in the current
// language, two blanks apart, inside the language's "... left" line.
std::string countdownText(AppContext& ctx, const TimeLeft& left);

}  // namespace nm
