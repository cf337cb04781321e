#include "context/FastCode.h"

#include <gtest/gtest.h>

#include "context/AppContext.h"

#include <cstdlib>
#include <ctime>

namespace nm {
namespace {

// --- Calendar arithmetic ---

TEST(FastCodeCalendar, FirstWeekdayOfTheYearFollowsTheGregorianRule) {
    const std::pair<int, int> cases[] = {{2016, 5}, {2017, 0}, {2000, 6}, {1900, 1}, {2100, 5}, {1, 1}};
    for (const auto& [year, weekday] : cases) {
        EXPECT_EQ(FastCode::firstDayofNewYearAndMonth(year), weekday) << year;
    }
}

TEST(FastCodeCalendar, FebruaryFollowsTheGregorianLeapYears) {
    const std::tuple<int, int, int> cases[] = {
        {1, 2015, 31}, {4, 2015, 30}, {2, 2015, 28}, {2, 2016, 29}, {2, 2000, 29},
        {2, 1900, 28}, {2, 2100, 28}, {12, 2016, 31}, {13, 2016, 13}, {0, 2016, 0},
    };
    for (const auto& [month, year, days] : cases) {
        EXPECT_EQ(FastCode::numOfDaysInAMonth(month, year), days) << month << '/' << year;
    }
}

TEST(FastCodeCalendar, MonthTableGivesMondayFirstWeekdayAndLength) {
    std::vector<std::string> months2016 = FastCode::getCalender(2016);
    ASSERT_EQ(months2016.size(), 12u);
    EXPECT_EQ(months2016[0], "4,31");  // 1 January 2016 was a Friday
    EXPECT_EQ(months2016[1], "0,29");
    EXPECT_EQ(months2016[11], "3,31");

    std::vector<std::string> months2100 = FastCode::getCalender(2100);
    EXPECT_EQ(months2100[1], "0,28");  // a century year that is not a leap year
    EXPECT_EQ(months2100[2], "0,31");  // so 1 March 2100 is a Monday, like 1 February
}

TEST(FastCodeCalendar, MonthTableMatchesTheCLibraryAcrossCenturyYears) {
    for (int year = 1890; year <= 2110; ++year) {
        std::vector<std::string> months = FastCode::getCalender(year);
        for (int month = 1; month <= 12; ++month) {
            std::tm first{};
            first.tm_mday = 1;
            first.tm_mon = month - 1;
            first.tm_year = year - 1900;
            first.tm_hour = 12;
            first.tm_isdst = -1;
            std::mktime(&first);
            std::string expected = std::to_string((first.tm_wday + 6) % 7) + "," +
                                   std::to_string(FastCode::numOfDaysInAMonth(month, year));
            ASSERT_EQ(months[month - 1], expected) << month << '/' << year;
        }
    }
}

TEST(FastCodeCalendar, NamesWeekdaysInBothNumberingsAndMonths) {
    EXPECT_STREQ(FastCode::GetDayofWeek(0, false, true), "Sunday");
    EXPECT_STREQ(FastCode::GetDayofWeek(6, true, false), "Sun");
    EXPECT_STREQ(FastCode::GetDayofWeek(0, true, true), "Monday");
    EXPECT_STREQ(FastCode::GetDayofWeek(6, false, false), "Sat");
    EXPECT_STREQ(FastCode::GetDayofWeek(3, false, true), "Wednesday");
    EXPECT_STREQ(FastCode::GetDayofWeek(7, true, true), "");
    EXPECT_STREQ(FastCode::GetDayofWeek(-1, false, false), "");
    EXPECT_STREQ(FastCode::GetMonthOfYear(1), "January");
    EXPECT_STREQ(FastCode::GetMonthOfYear(12), "December");
    EXPECT_STREQ(FastCode::GetMonthOfYear(0), "");
    EXPECT_STREQ(FastCode::GetMonthOfYear(13), "");
}

TEST(FastCodeCalendar, GridRunsRowByRowOneStepFromTheOrigin) {
    std::vector<tk::Vec2> cells = FastCode::GetNumberCalenderPosition({0, 500}, {100, 90});
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.front(), tk::Vec2(100, 410));
    EXPECT_EQ(cells[6], tk::Vec2(700, 410));
    EXPECT_EQ(cells[7], tk::Vec2(100, 320));
    EXPECT_EQ(cells.back(), tk::Vec2(700, -40));
}

TEST(FastCodeCalendar, RemainingTimeIsNeverNegative) {
    EXPECT_EQ(FastCode::getRemainTime(10, 5), 0);
    EXPECT_EQ(FastCode::getRemainTime(5, 10), 5);
    EXPECT_EQ(FastCode::getRemainTime(-2147483647 - 1, 2147483647), 2147483647);
}

// --- Text and input helpers ---

TEST(FastCodeText, ByteClassesForAsciiAndNumbers) {
    EXPECT_FALSE(FastCode::invalidCharAscii('a'));
    EXPECT_TRUE(FastCode::invalidCharAscii('\xC3'));
    EXPECT_TRUE(FastCode::invalidCharAscii('\x80'));
    for (char c : std::string("0123456789,.")) EXPECT_FALSE(FastCode::invalidCharNumber(c)) << c;
    for (char c : std::string("a -+e\xC3")) EXPECT_TRUE(FastCode::invalidCharNumber(c)) << c;
}

TEST(FastCodeText, ValidCharKeepsEveryUtf8CharacterAndDropsOnlyBrokenBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"mệt mỏi", "mệt mỏi"},
        {"abcé", "abcé"},
        {"đau bụng, buồn nôn | 😀", "đau bụng, buồn nôn | 😀"},
        {"plain ascii 36.6", "plain ascii 36.6"},  // what the old rule stored
        {"abc\xC3", "abc"},                        // cut short at the end
        {"\xC3" "a", "a"},                         // a lead byte without its follower
        {"\xE1\xBB" "a", "a"},
        {"\xFF\xFEok\x80", "ok"},
        {"\xC0\xAF", ""},                          // overlong '/'
        {"\xED\xA0\x80", ""},                      // surrogate
        {"\xF4\x90\x80\x80", ""},                  // beyond U+10FFFF
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // the euro sign
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FastCode::GetValidChar(in), out) << in;
}

TEST(FastCodeText, ValidCharNumberAlwaysGivesTwoDecimals) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "0.00"},
        {".5", "0.50"},
        {"36,6", "36.00"},  // a comma ends the number
        {"36.6", "36.60"},
        {"letters", "0.00"},
        {"1.2.3", "1.20"},
        {"12,5", "12.00"},
        {"t=37.25 °C", "37.25"},
        {"-5", "5.00"},       // the sign is not kept
        {"1e5", "15.00"},     // nor the exponent
        {"0.", "0.00"},
        {"65.999", "66.00"},
        {std::string(40, '9'), "340282346638528859811704183484516925440.00"},  // largest float
        {"0." + std::string(400, '0') + "1", "0.00"},
        {std::string(400, '0') + "42", "42.00"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FastCode::GetValidCharNumber(in), out) << in;
}

TEST(FastCodeText, LimitedStrKeepsAtMostNBytesOnACharacterBoundary) {
    const std::string note = "mệt mỏi";  // m, ệ (3 bytes), t, blank, m, ỏ (3 bytes), i
    const std::tuple<std::string, int, std::string> cases[] = {
        {"abcdef", 3, "abc"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 25, "abcdef"},
        {"abcdef", 0, ""},
        {"abcdef", -1, ""},
        {note, 1, "m"},
        {note, 2, "m"},
        {note, 3, "m"},
        {note, 4, "mệ"},
        {note, 9, "mệt m"},
        {note, 10, "mệt mỏ"},
        {note, 11, note},
        {"ab\xFF" "cd", 3, "ab\xFF"},  // a stray byte counts as one character
    };
    for (const auto& [in, n, out] : cases) EXPECT_EQ(FastCode::LimitedStr(in, n), out) << in << ' ' << n;
}

TEST(FastCodeText, AddBreakLineTurnsOneRunOfWhiteSpaceIntoOneLineFeedPerLine) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {"aaaa bbbb cccc", 6, "aaaa\nbbbb\ncccc"},
        {"abcdefghij", 4, "abcdefghij"},  // a long word stays whole
        {"short", 5, "short"},
        {"aa bb", 9, "aa bb"},
        {"aaaa \t\r bbbb", 6, "aaaa\nbbbb"},
        {"ab cdefghijkl", 5, "ab\ncdefghijkl"},
        // Nothing within reach of the third line: the rest stays as it is.
        {"aa bb cccccccccc dd", 4, "aa\nbb\ncccccccccc dd"},
        {"chào bạn nhé", 6, "chào\nbạn\nnhé"},  // bytes, but never inside a letter
        {"   ", 1, "   "},
        {"", 0, ""},
    };
    for (const auto& [in, n, out] : cases) EXPECT_EQ(FastCode::AddBreakLine(in, n), out) << in << ' ' << n;
}

TEST(FastCodeText, CountStrSkipsAnOccurrenceAtTheStartAndAddsForEachNine) {
    const std::tuple<std::string, std::string, int> cases[] = {
        {"\nab\ncd", "\n", 1},
        {"", "\n", 0},
        {"a\nb", "\n", 1},
        {std::string("x").append(8, '\n'), "\n", 8},
        {std::string("x").append(9, '\n'), "\n", 11},   // 9 + 1 + 1
        {std::string("x").append(18, '\n'), "\n", 21},  // 18 + 2 + 1
        {"xaaa", "aa", 2},                        // overlapping finds count
    };
    for (const auto& [text, pattern, count] : cases) {
        EXPECT_EQ(FastCode::CountStr(text, pattern), count) << text.size();
    }
}

// --- Press timer ---

TEST(FastCodePressTimer, OneTickIsATapAndTwoAreNot) {
    AppContext ctx(KeyValueStore::openInMemory());
    auto fc = [&]() -> FastCode& { return ctx.fastCode(); };
    EXPECT_EQ(&fc(), &ctx.fastCode());
    fc().EndCount();
    EXPECT_EQ(fc().EndCount(), 0.0f);

    fc().CountBegin(0.016f);
    EXPECT_TRUE(FastCode::isTap(fc().EndCount()));

    fc().CountBegin(0);
    fc().CountBegin(0);
    EXPECT_FALSE(FastCode::isTap(fc().EndCount()));

    for (int i = 0; i < 3; ++i) fc().CountBegin(0.5f);  // the elapsed time is ignored
    EXPECT_NEAR(fc().EndCount(), 0.3f, 1e-6);
    EXPECT_EQ(fc().EndCount(), 0.0f);
}

TEST(FastCodeRandom, PercentageIsTheProbabilityOfTrue) {
    srand48(42);
    int never = 0, always = 0, half = 0;
    for (int i = 0; i < 2000; ++i) {
        never += FastCode::PcRandom(0);
        always += FastCode::PcRandom(100);
        half += FastCode::PcRandom(50);
    }
    EXPECT_EQ(never, 0);
    EXPECT_EQ(always, 2000);
    EXPECT_GT(half, 850);
    EXPECT_LT(half, 1150);
}

}  // namespace
}  // namespace nm
