// These rules read local time. The test binary runs under two zones (see
// tests/CMakeLists.txt): Asia/Ho_Chi_Minh, without summer time, and
// Europe/Berlin, whose summer time in 2027 starts on 28 March (02:00 →
// 03:00) and ends on 31 October (03:00 → 02:00).
#include "model/Reminders.h"

#include <gtest/gtest.h>

#include "support/LocalClock.h"

namespace nm {
namespace {

struct Local {
    int year, month, day, hour, minute;
    bool operator==(const Local&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Local& l) {
    return out << l.year << '-' << l.month << '-' << l.day << ' ' << l.hour << ':' << l.minute;
}

Local localOf(std::time_t instant) {
    std::tm t{};
    localtime_r(&instant, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
}

using nm::testing::at;

TEST(ReminderTexts, AppointmentsAreReadTolerantlyAndWrittenSorted) {
    struct Case {
        const char* name;
        std::string stored;
        std::vector<Appointment> read;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one", "2027-01-12 09:30 Midwife\n", {{2027, 1, 12, 9, 30, "Midwife"}}},
        {"no final line break, CRLF, blanks", "  2027-01-12  9:05   Khám thai lần 2 \r\n2026-12-01 14:00 Scan",
         {{2026, 12, 1, 14, 0, "Scan"}, {2027, 1, 12, 9, 5, "Khám thai lần 2"}}},
        {"bad lines are skipped, the rest kept",
         "junk\n2027-02-30 09:00 no such day\n2027-01-01 24:00 no such hour\n2027-01-01 10:61 x\n"
         "2027-13-01 10:00 x\n\n2027-03-01 10:00\n",
         {{2027, 3, 1, 10, 0, ""}}},
        {"29 February only in a leap year", "2028-02-29 08:00 leap\n2027-02-29 08:00 not\n",
         {{2028, 2, 29, 8, 0, "leap"}}},
        {"ill-formed bytes dropped from a title", "2027-01-12 09:30 a\xff" "b\n", {{2027, 1, 12, 9, 30, "ab"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAppointments(c.stored), c.read);
        EXPECT_EQ(readAppointments(writeAppointments(c.read)), c.read);
    }
    EXPECT_EQ(writeAppointments({{2027, 1, 12, 9, 30, "B"}, {2026, 5, 3, 7, 5, "A"}}),
              "2026-05-03 07:05 A\n2027-01-12 09:30 B\n");
}

TEST(ReminderTexts, ATitleIsOneLineOfBoundedLengthCutOnACharacterBoundary) {
    EXPECT_EQ(cleanTitle("two\nlines\tand tab"), "two lines and tab");
    std::string longTitle;
    for (int i = 0; i < kMaxTitleBytes; ++i) longTitle += "ệ";  // 3 bytes each
    std::string cut = cleanTitle(longTitle);
    EXPECT_LE(cut.size(), std::size_t(kMaxTitleBytes));
    EXPECT_EQ(cut.size() % 3, 0u);
    // A line break typed into a title cannot split the stored line.
    auto list = readAppointments(writeAppointments({{2027, 1, 12, 9, 30, "a\nb"}}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "a b");
}

TEST(ReminderTexts, TheTabletReminderReadsOnOffOrABareTimeAndOffOtherwise) {
    struct Case {
        const char* stored;
        TabletReminder read;
    };
    const Case cases[] = {
        {"on 08:00", {true, 8, 0}},     {"off 21:15", {false, 21, 15}}, {" 7:30 ", {true, 7, 30}},
        {"", {false, 8, 0}},           {"on 25:00", {false, 8, 0}},    {"sometimes", {false, 8, 0}},
        {"on 08:00 x", {false, 8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(readTabletReminder(c.stored), c.read);
    }
    EXPECT_EQ(writeTabletReminder({false, 21, 5}), "off 21:05");
    EXPECT_EQ(readTabletReminder(writeTabletReminder({true, 0, 0})), (TabletReminder{true, 0, 0}));
}

TEST(ReminderDue, TheTabletIsDueAtItsWallClockTimeOnEveryDayAcrossSummerTimeChanges) {
    const TabletReminder tablet{true, 8, 0};
    struct Case {
        const char* name;
        Local now;
        Local due;
    };
    const Case cases[] = {
        {"later today", {2027, 1, 10, 7, 59}, {2027, 1, 10, 8, 0}},
        {"exactly now", {2027, 1, 10, 8, 0}, {2027, 1, 10, 8, 0}},
        {"tomorrow", {2027, 1, 10, 8, 1}, {2027, 1, 11, 8, 0}},
        {"over the spring change", {2027, 3, 27, 9, 0}, {2027, 3, 28, 8, 0}},
        {"over the autumn change", {2027, 10, 30, 9, 0}, {2027, 10, 31, 8, 0}},
        {"the year's end", {2027, 12, 31, 23, 0}, {2028, 1, 1, 8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto next = nextTabletDue(at(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute), tablet);
        ASSERT_TRUE(next);
        EXPECT_EQ(localOf(*next), c.due);
    }
    EXPECT_FALSE(nextTabletDue(at(2027, 1, 10, 7, 0), {false, 8, 0}));
}

TEST(ReminderDue, AnAppointmentIsDueAtItsLocalTimeWhateverTheOffsetWhenItWasMade) {
    // Made in winter for a day in summer and the other way round: the
    // instant is that day's 09:30 local, not 09:30 shifted by the winter
    // offset.
    for (Appointment a : {Appointment{2027, 4, 2, 9, 30, "summer"}, Appointment{2027, 11, 5, 9, 30, "winter"}}) {
        SCOPED_TRACE(a.title);
        EXPECT_EQ(localOf(dueInstant(a)), (Local{a.year, a.month, a.day, 9, 30}));
    }
    // 02:30 on 28 March 2027 does not exist in Berlin; it is due once the
    // clocks have moved on, never before the change.
    std::time_t skipped = dueInstant({2027, 3, 28, 2, 30, "x"});
    EXPECT_GE(skipped, at(2027, 3, 28, 1, 59) + 60);
    EXPECT_LE(skipped, at(2027, 3, 28, 3, 30));
}

TEST(ReminderDue, DueBetweenGivesEachAppointmentOnceAndAtMostOneTabletReminder) {
    const std::vector<Appointment> list = {{2027, 3, 27, 10, 0, "before"},
                                           {2027, 3, 28, 10, 0, "on the change"},
                                           {2027, 3, 29, 10, 0, "after"}};
    const TabletReminder tablet{true, 8, 0};
    struct Case {
        const char* name;
        std::time_t after, upTo;
        std::vector<std::string> due;  // titles, "tablet" for the tablet
    };
    const Case cases[] = {
        {"a minute over the spring change's 10:00", at(2027, 3, 28, 9, 59), at(2027, 3, 28, 10, 0),
         {"on the change"}},
        {"the span ends just before", at(2027, 3, 28, 9, 0), at(2027, 3, 28, 9, 59), {}},
        {"the span starts at the instant (already told)", at(2027, 3, 28, 10, 0), at(2027, 3, 28, 11, 0), {}},
        {"the tablet time in the span", at(2027, 3, 28, 7, 59), at(2027, 3, 28, 8, 0), {"tablet"}},
        {"days closed: every appointment, one tablet", at(2027, 3, 26, 12, 0), at(2027, 3, 30, 12, 0),
         {"before", "on the change", "after", "tablet"}},
        {"an empty span", at(2027, 3, 28, 10, 0), at(2027, 3, 28, 10, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const DueReminder& d : dueBetween(c.after, c.upTo, list, tablet))
            got.push_back(d.tablet ? "tablet" : d.appointment->title);
        EXPECT_EQ(got, c.due);
    }
}

TEST(ReminderDue, TheNextReminderIsTheEarlierOfTheNextAppointmentAndTheTablet) {
    const std::vector<Appointment> list = {{2027, 1, 10, 9, 0, "past"}, {2027, 1, 12, 7, 0, "scan"}};
    auto next = nextReminder(at(2027, 1, 10, 12, 0), list, {true, 8, 0});
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->tablet);
    EXPECT_EQ(localOf(next->at), (Local{2027, 1, 11, 8, 0}));
    next = nextReminder(at(2027, 1, 10, 12, 0), list, {false, 8, 0});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->appointment->title, "scan");
    EXPECT_FALSE(nextReminder(at(2027, 2, 1, 0, 0), list, {false, 8, 0}));
    EXPECT_TRUE(hasAppointmentOn(list, 12, 1, 2027));
    EXPECT_FALSE(hasAppointmentOn(list, 12, 1, 2028));
}

}  // namespace
}  // namespace nm
