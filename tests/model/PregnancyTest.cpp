// These rules read local time. The test binary runs under two zones (see
// tests/CMakeLists.txt): Asia/Ho_Chi_Minh, without summer time, and
// Europe/Berlin, whose summer time starts on the last Sunday of March and
// ends on the last Sunday of October.
#include "model/Pregnancy.h"

#include <gtest/gtest.h>

namespace nm {
namespace {

struct LocalDate {
    int day, month, year;
    bool operator==(const LocalDate&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LocalDate& d) {
    return out << d.day << '.' << d.month << '.' << d.year;
}

// The local calendar date of an instant; fails the test unless it is 00:00:00.
LocalDate midnightDateOf(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 0)
        << "not at local midnight: " << std::asctime(&local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

TEST(PregnancyInstants, BothSetupOptionsGiveLocalMidnightsNormalisedByTheCalendar) {
    struct Case {
        SetupOption option;
        LocalDate entered;
        LocalDate start;
        LocalDate due;
    };
    const Case cases[] = {
        {SetupOption::DueDate, {31, 3, 2016}, {31, 3, 2016}, {10, 1, 2017}},   // 31 Dec + 10 days
        {SetupOption::StartDate, {20, 12, 2016}, {3, 1, 2017}, {14, 10, 2017}},  // day 44 of September
        {SetupOption::DueDate, {15, 2, 2016}, {15, 2, 2016}, {25, 11, 2016}},
        {SetupOption::DueDate, {31, 4, 2016}, {1, 5, 2016}, {10, 2, 2017}},   // 31 April is 1 May
        // Dates on both sides of Berlin's changes, and on the change days.
        {SetupOption::DueDate, {15, 1, 2016}, {15, 1, 2016}, {25, 10, 2016}},
        {SetupOption::DueDate, {15, 7, 2016}, {15, 7, 2016}, {25, 4, 2017}},
        {SetupOption::DueDate, {27, 3, 2016}, {27, 3, 2016}, {6, 1, 2017}},
        {SetupOption::DueDate, {30, 10, 2016}, {30, 10, 2016}, {9, 8, 2017}},
        {SetupOption::StartDate, {13, 3, 2016}, {27, 3, 2016}, {6, 1, 2017}},
        {SetupOption::StartDate, {16, 10, 2016}, {30, 10, 2016}, {9, 8, 2017}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entered " << c.entered);
        PregnancyInstants instants =
            pregnancyInstantsFor(c.option, c.entered.day, c.entered.month, c.entered.year);
        EXPECT_EQ(midnightDateOf(instants.start), c.start);
        EXPECT_EQ(midnightDateOf(instants.due), c.due);
    }
}

TEST(PregnancyInstants, EveryDayOfALeapYearIsStoredAtLocalMidnight) {
    // Day numbers past the end of January roll over through the whole year,
    // across both changes of summer time.
    for (int day = 1; day <= 366; ++day) {
        std::time_t midnight = localMidnight(day, 1, 2016);
        std::tm local{};
        localtime_r(&midnight, &local);
        ASSERT_EQ(local.tm_hour, 0) << "day " << day << " of 2016";
        ASSERT_EQ(local.tm_yday, day - 1);
    }
}

TEST(LocalNoon, GivesTheDateItsWeekdayAtNoonOnChangeDaysAndNormalisedDates) {
    struct Case {
        LocalDate entered;
        LocalDate shown;
        int weekday;  // 0 Sunday
    };
    const Case cases[] = {
        {{27, 3, 2016}, {27, 3, 2016}, 0},   // Berlin's spring change
        {{30, 10, 2016}, {30, 10, 2016}, 0},  // and its autumn change
        {{29, 2, 2016}, {29, 2, 2016}, 1},
        {{31, 4, 2016}, {1, 5, 2016}, 0},    // 31 April is 1 May
        {{44, 9, 2017}, {14, 10, 2017}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entered " << c.entered);
        std::tm noon = localNoon(c.entered.day, c.entered.month, c.entered.year);
        EXPECT_EQ((LocalDate{noon.tm_mday, noon.tm_mon + 1, noon.tm_year + 1900}), c.shown);
        EXPECT_EQ(noon.tm_wday, c.weekday);
        EXPECT_EQ(noon.tm_hour, 12);
    }
}

TEST(PregnancyWeek, CountsWholeWeeksAndShowsTheFirstFourAsWeekOne) {
    const int start = static_cast<int>(localMidnight(1, 2, 2016));
    constexpr long long kDay = 86400;
    struct Case {
        long long sinceStart;
        int week;
        const char* stage;
        const char* food;
    };
    const Case cases[] = {
        {-30 * kDay, 1, "stg1", ""},  // a start in the future
        {0, 1, "stg1", ""},
        {28 * kDay - 1, 1, "stg1", ""},
        {28 * kDay, 5, "stg1", "foodRc1"},
        {6 * 7 * kDay, 7, "stg1", "foodRc2"},
        {8 * 7 * kDay, 9, "stg1", "foodRc2"},
        {9 * 7 * kDay, 10, "stg2", "foodRc2"},
        {17 * 7 * kDay, 18, "stg2", "foodRc2"},
        {18 * 7 * kDay, 19, "stg2", "foodRc3"},
        {19 * 7 * kDay, 20, "stg3", "foodRc3"},
        {20 * 7 * kDay, 21, "stg3", "foodRc4"},
        {29 * 7 * kDay, 30, "stg3", "foodRc4"},
        {30 * 7 * kDay, 31, "stg3", "foodRc5"},
        {36 * 7 * kDay, 37, "stg3", "foodRc5"},
        {37 * 7 * kDay, 38, "stg3", "foodRc6"},
        {60 * 7 * kDay, 61, "stg3", "foodRc6"},
    };
    for (const auto& c : cases) {
        WeekGuidance g = weekGuidance(static_cast<std::time_t>(start + c.sinceStart), start);
        EXPECT_EQ(g.week, c.week) << c.sinceStart;
        EXPECT_STREQ(g.stage, c.stage) << c.week;
        EXPECT_STREQ(g.food, c.food) << c.week;
        EXPECT_EQ(g.showFood, c.week > 4) << c.week;
    }
}

TEST(PregnancyWeek, NamesTheWeekTextsAndHidesTheNoteAfterWeekFortyOne) {
    EXPECT_EQ(weekTextKey(12), "week12");
    EXPECT_EQ(weekNoteKey(12), "week12N");
    EXPECT_EQ(weekTextKey(45), "week45");
    EXPECT_EQ(weekTextKey(46), "week45");  // no bare key long past the due date
    EXPECT_EQ(weekTextKey(200), "week45");
    EXPECT_TRUE(showsWeekNote(41));
    EXPECT_FALSE(showsWeekNote(42));
    WeekGuidance first = weekGuidance(0, 0);
    EXPECT_EQ(first.weekText, "week1");
    EXPECT_EQ(first.weekNote, "week1N");
    EXPECT_STREQ(kFoodHeadingKey, "foodRc");
}

TEST(TimeLeft, CountsThirtyDayMonthsDaysAndHoursAndNeverGoesBelowZero) {
    const int due = 1500000000;
    struct Case {
        long long before;
        long long months, days, hours;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {-86400, 0, 0, 0},  // the due instant has passed
        {3599, 0, 0, 0},
        {2 * 2592000LL + 3 * 86400 + 5 * 3600 + 59, 2, 3, 5},
        {2592000LL - 1, 0, 29, 23},
        {10 * 2592000LL, 10, 0, 0},
    };
    for (const auto& c : cases) {
        TimeLeft left = timeLeft(static_cast<std::time_t>(due - c.before), due);
        EXPECT_EQ(left.months, c.months) << c.before;
        EXPECT_EQ(left.days, c.days) << c.before;
        EXPECT_EQ(left.hours, c.hours) << c.before;
    }
}

}  // namespace
}  // namespace nm

namespace nm {
namespace {

TEST(PregnancyProgress, WeeksAndDaysAsClinicsWriteThemDaysToGoAndTheTrimester) {
    // The start's and due date's midnights as the setup stores them.
    const std::time_t start = localMidnight(4, 1, 2027);
    const std::time_t due = localMidnight(11, 10, 2027);
    struct Case {
        const char* name;
        std::time_t now;
        int weeks, days, daysToGo, daysPast, trimester;
        const char* size;
    };
    const Case cases[] = {
        {"the start itself", start, 0, 0, 280, 0, 1, "seed"},
        {"a start in the future", start - 86400, 0, 0, 281, 0, 1, "seed"},
        {"13+6, the first trimester's last day", localMidnight(4 + 97, 1, 2027) + 23 * 3600, 13, 6, 183, 0, 1, "lime"},
        {"14+0", localMidnight(4 + 98, 1, 2027), 14, 0, 182, 0, 2, "lemon"},
        // 24+3 is 171 days on: 24 June 2027, in summer time. Just after
        // midnight the seconds since the winter start are an hour short of
        // 171 days; the calendar still says 24+3.
        {"24+3 just after midnight in summer", localMidnight(4 + 171, 1, 2027) + 60, 24, 3, 109, 0, 2, "corn"},
        {"27+6", localMidnight(4 + 195, 1, 2027) + 12 * 3600, 27, 6, 85, 0, 2, "corn"},
        {"28+0", localMidnight(4 + 196, 1, 2027), 28, 0, 84, 0, 3, "aubergine"},
        {"the due date", due, 40, 0, 0, 0, 3, "watermelon"},
        {"past the due date", due + 9 * 86400, 41, 2, 0, 9, 3, "watermelon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PregnancyProgress p = pregnancyProgress(c.now, int(start), int(due));
        EXPECT_EQ(p.weeks, c.weeks);
        EXPECT_EQ(p.days, c.days);
        EXPECT_EQ(p.daysToGo, c.daysToGo);
        EXPECT_EQ(p.daysPast, c.daysPast);
        EXPECT_EQ(p.trimester, c.trimester);
        EXPECT_STREQ(p.size, c.size);
    }
}

TEST(PregnancyProgress, TheCompletedWeeksAreOneLessThanTheAppsWeekAtNoon) {
    const int start = int(localMidnight(4, 1, 2027));
    for (int day = 35; day < 300; day += 11) {
        std::time_t noon = localMidnight(4 + day, 1, 2027) + 12 * 3600;
        SCOPED_TRACE(day);
        EXPECT_EQ(pregnancyProgress(noon, start, start).weeks + 1, pregnancyWeek(noon, start));
    }
}

}  // namespace
}  // namespace nm
