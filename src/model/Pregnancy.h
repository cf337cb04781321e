#pragma once
// Pregnancy: the dates and counts derived from the two stored instants.
//
// - Start and due instants from the date entered at first-run setup.
// - The week, its stage and the guidance keys shown on the home screen.
// - The time left until the due instant.
// (The calendar markers are CalendarMarks.h.)
//
// "Now" is always passed in, so that screens give the real clock and tests a
// fixed instant. Instants are seconds since the epoch, stored as 32-bit
// integers (Settings.h).
//
//   auto instants = pregnancyInstantsFor(SetupOption::DueDate, 31, 3, 2016);
//   settings::setStartDate(store, instants.start);
//   int week = pregnancyWeek(std::time(nullptr), settings::startDate(store));
//   label->setText(LocalizedString(ctx, stageKey(week)));
//
// Pure functions (local time through the C library's mktime); any thread
// that does not change TZ meanwhile.
#include <ctime>
#include <string>

namespace nm {

// The two readings of the date entered at first-run setup.
enum class SetupOption {
    DueDate,    // the option labelled by "duedate": start = the date, due = +10 days +9 months
    StartDate,  // the option labelled by "LbStartDate": start = +14 days, due = +24 days +9 months
};

struct PregnancyInstants {
    int start = 0;  // for "kStartDate"
    int due = 0;    // for "kEndDate"
};

// Local midnight of day/month/year, normalised as the C library does (day 44
// of September is 14 October, month 13 is January of the next year). The
// daylight-saving state is that of the date itself, never that of the moment
// of the call, so a date on the other side of a change is still at 00:00.
std::time_t localMidnight(int day, int month, int year);
// The same date at local noon as a broken-down time, its weekday and day of
// the year filled in, for showing it: noon, so that a summer-time change at
// midnight cannot move it to the day before.
std::tm localNoon(int day, int month, int year);

// The instants for the date d/m/y (month 1-12, full year) read as `option`.
// Both are built from the entered numbers before any normalisation.
PregnancyInstants pregnancyInstantsFor(SetupOption option, int day, int month, int year);

// The week shown on the home screen: whole weeks since the start plus one,
// with weeks 1 to 4 all shown as week 1. A start in the future gives week 1.
int pregnancyWeek(std::time_t now, int startDate);

// "stg1" for weeks up to 9, "stg2" for 10 to 19, "stg3" from 20.
const char* stageKey(int week);
// "week%d" and "week%dN" of the week; the week text of any week after
// kLastWeekWithText is that week's.
inline constexpr int kLastWeekWithText = 45;
std::string weekTextKey(int week);
std::string weekNoteKey(int week);
// The week note is hidden after week 41.
bool showsWeekNote(int week);

// Food advice is shown from week 5: the heading kFoodHeadingKey and the text
// of foodKey. foodKey is "" before week 5 (the line is looked up with the
// empty key, which has no text).
inline constexpr char kFoodHeadingKey[] = "foodRc";
bool showsFoodAdvice(int week);
const char* foodKey(int week);

// Everything the home screen's guidance needs for one week.
struct WeekGuidance {
    int week = 1;
    const char* stage = "";
    std::string weekText;
    std::string weekNote;
    bool showWeekNote = true;
    bool showFood = false;
    const char* food = "";
};
WeekGuidance weekGuidance(std::time_t now, int startDate);

// The time from `now` to `endDate` in 30-day months, days and hours (each
// rounded down); all zero once the due instant has passed. The home screen
// writes it out in the current language (context/DateText.h).
struct TimeLeft {
    long long months = 0;
    long long days = 0;
    long long hours = 0;
};
TimeLeft timeLeft(std::time_t now, int endDate);

// The weekly card: where the pregnancy stands as clinics write it. Counted
// in local calendar days from the start's date to the date of `now`, so a
// day is a day whatever summer time does: "24 weeks 3 days" is 24 × 7 + 3
// days after the start, in the app's 25th week. Days to go count from today
// to the due date (0 on and after it); days past count those after it. Trimesters are the clinical ones:
// 1 up to 13 weeks 6 days, 2 from 14 weeks 0 days up to 27 weeks 6 days,
// 3 from 28 weeks. A start in the future counts as 0 weeks 0 days.
struct PregnancyProgress {
    int weeks = 0;      // completed weeks
    int days = 0;       // days past them, 0-6
    int daysToGo = 0;
    int daysPast = 0;   // days since the due date, 0 until the day after it
    int trimester = 1;  // 1-3
    const char* size = "";  // the baby-size picture and text of those weeks (babySizeFor)
};
PregnancyProgress pregnancyProgress(std::time_t now, int startDate, int endDate);

// The size comparison for a number of completed weeks: a name used for the
// picture "img/size/<name>.png" and the text key "wcSize_<name>".
const char* babySizeFor(int completedWeeks);

}  // namespace nm
