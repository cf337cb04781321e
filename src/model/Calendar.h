#pragma once
// Calendar arithmetic on plain numbers: month 1-12, full years, the
// Gregorian rules (a year divisible by 100 is a leap year only when it is
// divisible by 400, so February 1900 and 2100 have 28 days). The one place
// these rules are written; FastCode shows them to the screens under the
// names they know.
//
//   int days = nm::daysInMonth(2, 2100);          // 28
//   auto table = nm::monthTable(2016);            // "4,31", "0,29", ...
//
// Pure functions; any thread.
#include <string>
#include <vector>

namespace nm {

bool isLeapYear(int year);
// Days in `month` (1-12) of `year`; 0 for a month outside 1-12.
int daysInMonth(int month, int year);
// Sunday-first weekday (0 Sunday … 6 Saturday) of 1 January of `year`.
int weekdayOfNewYear(int year);
// Twelve texts "%d,%d", January first: the Monday-first weekday (0 Monday …
// 6 Sunday) of the month's first day and the month's number of days.
std::vector<std::string> monthTable(int year);
// Whether column 0-6 of a month grid holds Saturdays or Sundays, with the
// week starting on Monday or on Sunday.
bool isWeekendColumn(int column, bool mondayFirst);

}  // namespace nm
