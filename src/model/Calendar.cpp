#include "model/Calendar.h"

#include <cstdio>

namespace nm {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int weekdayOfNewYear(int year) {
    long long y = year;
    long long p = y - 1;
    long long weekday = (y + p / 4 - p / 100 + p / 400) % 7;
    // C++ division truncates, so years before 1 would give a negative rest.
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

std::vector<std::string> monthTable(int year) {
    int first = (weekdayOfNewYear(year) + 6) % 7;  // Sunday-first to Monday-first
    std::vector<std::string> months;
    months.reserve(12);
    for (int month = 1; month <= 12; ++month) {
        int days = daysInMonth(month, year);
        char text[16];
        std::snprintf(text, sizeof text, "%d,%d", first, days);
        months.emplace_back(text);
        first = (first + days) % 7;
    }
    return months;
}

bool isWeekendColumn(int column, bool mondayFirst) {
    const int sundayFirst = mondayFirst ? (column + 1) % 7 : column;
    return sundayFirst == 0 || sundayFirst == 6;
}

}  // namespace nm
