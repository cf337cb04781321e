#include "model/Pregnancy.h"

#include <algorithm>

namespace nm {

namespace {

constexpr long long kSecondsPerWeek = 604800;
constexpr long long kSecondsPerMonth = 2592000;  // 30 days
constexpr long long kSecondsPerDay = 86400;
constexpr long long kSecondsPerHour = 3600;

}  // namespace

std::time_t localMidnight(int day, int month, int year) {
    std::tm date{};
    date.tm_mday = day;
    date.tm_mon = month - 1;
    date.tm_year = year - 1900;
    // -1 lets mktime work out whether summer time applies on that date.
    // Taking the flag of the current time instead puts a date on the other
    // side of a change at 23:00 the day before, or at 01:00.
    date.tm_isdst = -1;
    return std::mktime(&date);
}

std::tm localNoon(int day, int month, int year) {
    std::tm date{};
    date.tm_mday = day;
    date.tm_mon = month - 1;
    date.tm_year = year - 1900;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    std::mktime(&date);
    return date;
}

PregnancyInstants pregnancyInstantsFor(SetupOption option, int day, int month, int year) {
    PregnancyInstants instants;
    if (option == SetupOption::DueDate) {
        instants.start = static_cast<int>(localMidnight(day, month, year));
        instants.due = static_cast<int>(localMidnight(day + 10, month + 9, year));
    } else {
        instants.start = static_cast<int>(localMidnight(day + 14, month, year));
        instants.due = static_cast<int>(localMidnight(day + 24, month + 9, year));
    }
    return instants;
}

int pregnancyWeek(std::time_t now, int startDate) {
    long long elapsed = static_cast<long long>(now) - startDate;
    if (elapsed < 0) elapsed = 0;
    long long week = elapsed / kSecondsPerWeek + 1;
    if (week <= 4) week = 1;
    return week > 1000000 ? 1000000 : static_cast<int>(week);
}

const char* stageKey(int week) {
    if (week <= 9) return "stg1";
    if (week <= 19) return "stg2";
    return "stg3";
}

// Weeks past the last written text (four weeks beyond the due date) keep
// showing that text rather than a bare key such as "week46".
std::string weekTextKey(int week) { return "week" + std::to_string(std::min(week, kLastWeekWithText)); }
std::string weekNoteKey(int week) { return "week" + std::to_string(week) + "N"; }
bool showsWeekNote(int week) { return week <= 41; }

bool showsFoodAdvice(int week) { return week > 4; }

const char* foodKey(int week) {
    if (week <= 4) return "";
    if (week <= 6) return "foodRc1";
    if (week <= 18) return "foodRc2";
    if (week <= 20) return "foodRc3";
    if (week <= 30) return "foodRc4";
    if (week <= 37) return "foodRc5";
    return "foodRc6";
}

WeekGuidance weekGuidance(std::time_t now, int startDate) {
    WeekGuidance guidance;
    guidance.week = pregnancyWeek(now, startDate);
    guidance.stage = stageKey(guidance.week);
    guidance.weekText = weekTextKey(guidance.week);
    guidance.weekNote = weekNoteKey(guidance.week);
    guidance.showWeekNote = showsWeekNote(guidance.week);
    guidance.showFood = showsFoodAdvice(guidance.week);
    guidance.food = foodKey(guidance.week);
    return guidance;
}

namespace {

// Days since 1 January 1970 of the local calendar date of an instant.
long long localDayNumber(std::time_t instant) {
    std::tm t{};
    localtime_r(&instant, &t);
    // Days from the civil date (proleptic Gregorian).
    long long y = t.tm_year + 1900LL, m = t.tm_mon + 1, d = t.tm_mday;
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct SizeStep {
    int fromWeeks;
    const char* name;
};
// Common comparisons, by completed weeks.
constexpr SizeStep kSizes[] = {
    {0, "seed"},        {6, "blueberry"}, {8, "raspberry"}, {10, "strawberry"},
    {12, "lime"},       {14, "lemon"},    {17, "avocado"},  {20, "banana"},
    {24, "corn"},       {28, "aubergine"}, {32, "pineapple"}, {36, "watermelon"},
};

}  // namespace

const char* babySizeFor(int completedWeeks) {
    const char* name = kSizes[0].name;
    for (const SizeStep& step : kSizes)
        if (completedWeeks >= step.fromWeeks) name = step.name;
    return name;
}

PregnancyProgress pregnancyProgress(std::time_t now, int startDate, int endDate) {
    PregnancyProgress p;
    long long today = localDayNumber(now);
    long long elapsed = std::max(0LL, today - localDayNumber(startDate));
    p.weeks = int(std::min(elapsed / 7, 100000LL));
    p.days = int(elapsed % 7);
    p.daysToGo = int(std::clamp(localDayNumber(endDate) - today, 0LL, 100000LL));
    p.daysPast = int(std::clamp(today - localDayNumber(endDate), 0LL, 100000LL));
    p.trimester = p.weeks < 14 ? 1 : p.weeks < 28 ? 2 : 3;
    p.size = babySizeFor(p.weeks);
    return p;
}

TimeLeft timeLeft(std::time_t now, int endDate) {
    long long left = endDate - static_cast<long long>(now);
    if (left < 0) left = 0;
    TimeLeft t;
    t.months = left / kSecondsPerMonth;
    t.days = (left % kSecondsPerMonth) / kSecondsPerDay;
    t.hours = (left % kSecondsPerMonth % kSecondsPerDay) / kSecondsPerHour;
    return t;
}

}  // namespace nm
