// The home screen: month grids, paging, markers, the today ring, day taps,
// the drag limits, and the banner and guidance above the calendar.
#include <cmath>

#include "LayoutCheck.h"
#include "ScreenTestSupport.h"
#include "ui/Theme.h"
#include "model/Pregnancy.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Button.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"

namespace nmtest {
namespace {

using nm::MainScreen;

// SetUp stores a pregnancy begun 28 days ago, and a test that needs another date, language or note
// stores it before openHome, so that the screen is built from it. The expectations count from the
// test clock's day, Tuesday 15 March 2016 at 10:00.
class HomeScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        storePregnancyStartedDaysAgo(28);
    }
    // Looks the screen up again on each call, so call it only while the home screen is showing. It
    // uses EXPECT because the ASSERT macros return without a value, which a function returning a
    // reference can't do.
    MainScreen& home() {
        MainScreen* s = screenAs<MainScreen>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // A failed ASSERT in this helper, or in page, leaves the helper alone; the test that called it
    // goes on.
    void openHome(PixelSize size = kPhone) {
        run(MainScreen::createScene, size);
        ASSERT_NE(screenAs<MainScreen>(), nullptr);
    }
    // Pages forward (positive) or back (negative) with the arrows.
    void page(int months) {
        // Zero months picks the previous arrow, but the loop below then makes no taps, so page(0)
        // leaves the month as it is. The parameterised tests count on that for cases that stay in
        // March.
        auto arrow = drive().findByName(months > 0 ? "nextMonth" : "previousMonth");
        ASSERT_NE(arrow, nullptr);
        for (int i = 0; i < std::abs(months); ++i) drive().tap(*arrow);
    }
    // Fetched anew on each call, since paging puts up a different page node. A pointer taken from
    // an earlier page should not be used after page().
    tk::NodePtr monthPage() { return drive().findByName("page"); }
    // Days of the shown month carry their own number as tag, the neighbours' days kLeadingCell or
    // kTrailingCell plus the number. The dots under a day share its tag, so the class name is
    // checked as well. The result is null when no such cell exists, and is a bare pointer: it is
    // good only while its page stands.
    tk::Button* cell(int tag) {
        auto node = findIn(monthPage(), [tag](const tk::Node& n) {
            return n.getTag() == tag && std::string(n.className()) == "Button";
        });
        return static_cast<tk::Button*>(node.get());
    }
    // Both ends of the tag range are included. Dots carry their day's tag too, so counting by tag
    // alone would count a noted day several times.
    int countCells(int fromTag, int toTag) {
        int n = 0;
        for (const auto& child : monthPage()->getChildren())
            if (std::string(child->className()) == "Button" && child->getTag() >= fromTag && child->getTag() <= toTag) ++n;
        return n;
    }
    // The label drawn at a point of the page (a day's number or a weekday).
    tk::Label* labelAt(tk::Vec2 at) {
        // Half a unit of distance absorbs rounding in computed positions while staying far below
        // the gap between cells. Null means no label stands there, so callers that can't be sure
        // check before using it.
        for (const auto& child : monthPage()->getChildren()) {
            auto* label = dynamic_cast<tk::Label*>(child.get());
            if (label && (label->getPosition() - at).length() < 0.5f) return label;
        }
        return nullptr;
    }
    std::string title() { return drive().findByName("monthTitle")->describedText(); }
    // The three spaces are part of the title as drawn. The month goes through the same translation
    // as the screen, so the comparison does not depend on the language.
    std::string titleOf(const char* month, int year) {
        return nm::LocalizedString(ctx(), std::string(month)) + "   " + std::to_string(year);
    }
};

TEST_F(HomeScreen, BuildingSetsTheAdvertFlagAndTheBackKeyAsksTheHostToLeave) {
    openHome();
    EXPECT_TRUE(nm::settings::adAllowed(*m_store));
    // The whole list is compared, so any further call to the host while the screen is being built
    // fails the test too.
    EXPECT_EQ(m_host->names(), (std::vector<std::string>{"hideBannerAds"}));
    drive().back();
    EXPECT_EQ(m_host->count("quitGame"), 1);
}

// One month to show and what its grid must hold. Grid indexes start at 0 and run row by row, seven
// to a row, so index 7 is the first column of the second row.
struct GridCase {
    const char* name;
    int pages;  // from March 2016
    bool mondayFirst;
    int month, year;
    int dayOneIndex;  // grid index of the 1st
    // Grey days of the month before and of the month after.
    int leading, trailing;
    const char* firstColumn;
};

class HomeGrids : public HomeScreen, public ::testing::WithParamInterface<GridCase> {};

// The name becomes part of the test's own name, so it must be unique in its suite and made of
// letters and digits.
std::string gridName(const ::testing::TestParamInfo<GridCase>& c) { return c.param.name; }

TEST_P(HomeGrids, DaysSitUnderTheirWeekdayWithTheNeighbourMonthsAround) {
    const GridCase& c = GetParam();
    // Stored before the screen is built, because the order of the columns is laid out from it.
    EXPECT_TRUE(nm::settings::setMonFirst(*m_store, c.mondayFirst));
    openHome();
    page(c.pages);
    ASSERT_EQ(home().displayedMonth(), c.month);
    ASSERT_EQ(home().displayedYear(), c.year);
    ASSERT_EQ(monthPage()->getTag(), MainScreen::kPageTag + c.month);

    const auto& grid = home().grid();
    ASSERT_NE(cell(1), nullptr);
    EXPECT_EQ(cell(1)->getPosition(), grid[c.dayOneIndex]);
    // Leading tags lie below kTrailingCell, which is why the range ends just under it. The counts
    // fill 42 cells where both neighbours may show: May 2016 has 7 + 31 + 4, February 2016 has 0 +
    // 29 + 13. January leaves its first four cells blank instead, 4 + 31 + 7, and December stops
    // after 1 + 31.
    EXPECT_EQ(countCells(MainScreen::kLeadingCell, MainScreen::kTrailingCell - 1), c.leading);
    EXPECT_EQ(countCells(MainScreen::kTrailingCell, MainScreen::kTrailingCell + 99), c.trailing);

    // The weekday names stand 80 units above the centres of the first row, one over each column.
    auto header = labelAt(grid[0] + tk::Vec2(0, 80));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getString(), nm::LocalizedString(ctx(), std::string(c.firstColumn)));
    // The last column is Sunday or Saturday, the fifth Friday or Thursday
    // (HomeWeekends checks every column).
    EXPECT_EQ(labelAt(grid[6] + tk::Vec2(0, 80))->getColor(), nm::theme::kAlert);
    EXPECT_EQ(labelAt(grid[4] + tk::Vec2(0, 80))->getColor(), nm::theme::kText);
    // The seven columns stand centred under the month title.
    EXPECT_NEAR((grid[0].x + grid[6].x) / 2, drive().findByName("monthTitle")->getPositionX(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeGrids,
    ::testing::Values(
        // 1 February 2016 was a Monday: first column, nothing before it.
        GridCase{"mondayFirstFromAMonday", -1, true, 2, 2016, 0, 0, 13, "Mon"},
        // 1 May 2016 was a Sunday: a whole row of April above it.
        GridCase{"sundayFirstFromASunday", 2, false, 5, 2016, 7, 7, 4, "Sun"},
        GridCase{"januaryHasNoDaysOfDecember", -2, true, 1, 2016, 4, 0, 7, "Mon"},
        GridCase{"decemberHasNoDaysOfJanuary", -3, true, 12, 2015, 1, 1, 0, "Mon"}),
    gridName);

// Every first day of the week the settings offer: Saturday and Sunday are
// red and washed wherever they stand, and no other day is.
class HomeWeekends : public HomeScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(HomeWeekends, SaturdayAndSundayAreShadedWhereverTheWeekStarts) {
    const bool mondayFirst = GetParam();
    ASSERT_TRUE(nm::settings::setMonFirst(*m_store, mondayFirst));
    openHome();
    std::vector<std::string> red, washedUnder;
    std::vector<tk::NodePtr> washes;
    // Washes are gathered once here, then matched to columns below. The order in which they are
    // drawn doesn't matter, as the loop over the columns sets the order of the results.
    for (const auto& child : monthPage()->sortedChildren())
        if (child->getName() == "weekendWash") washes.push_back(child);
    for (int column = 0; column < 7; ++column) {
        tk::Label* label = labelAt(home().grid()[column] + tk::Vec2(0, 80));
        ASSERT_NE(label, nullptr) << column;
        if (label->getColor() == nm::theme::kAlert) red.push_back(label->getString());
        else EXPECT_EQ(label->getColor(), nm::theme::kText);
        // Matching is by horizontal position alone. Two washes stacked in one column would list
        // that weekday twice, and a wash between columns would list nothing, so either slip shows
        // in the comparison below.
        for (const auto& wash : washes)
            if (std::fabs(wash->getPositionX() - label->getPositionX()) < 0.5f) washedUnder.push_back(label->getString());
    }
    const std::string sat = nm::LocalizedString(ctx(), "Sat"), sun = nm::LocalizedString(ctx(), "Sun");
    // In column order: Sunday leads a Sunday-first week.
    const std::vector<std::string> weekend = mondayFirst ? std::vector{sat, sun} : std::vector{sun, sat};
    EXPECT_EQ(red, weekend);
    EXPECT_EQ(washedUnder, weekend);
    ASSERT_EQ(washes.size(), 2u);
    // Each wash runs down its column from above the first row of cells to
    // below the last.
    auto top = cell(1)->getPositionY(), bottom = cell(31)->getPositionY();
    for (const auto& wash : washes) {
        tk::Rect box = wash->getBoundingBox();
        EXPECT_GT(box.maxY(), top);
        EXPECT_LT(box.minY(), bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(FirstWeekdays, HomeWeekends, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "MondayFirst" : "SundayFirst"); });

TEST_F(HomeScreen, ArrowsPageAcrossTheYearEndBothWays) {
    openHome();
    EXPECT_EQ(title(), titleOf("March", 2016));
    // Nine months on from March is December, the last page before the year has to change; the next
    // single step crosses into January.
    page(9);
    EXPECT_EQ(title(), titleOf("December", 2016));
    page(1);
    EXPECT_EQ(title(), titleOf("January", 2017));
    EXPECT_EQ(home().displayedYear(), 2017);
    EXPECT_EQ(monthPage()->getTag(), MainScreen::kPageTag + 1);
    // January 2017 starts on a Sunday: the last column with Monday first.
    EXPECT_EQ(cell(1)->getPosition(), home().grid()[6]);
    // Going back must undo the year as well as the month.
    page(-1);
    EXPECT_EQ(title(), titleOf("December", 2016));
    EXPECT_EQ(home().displayedYear(), 2016);
    EXPECT_EQ(cell(1)->getPosition(), home().grid()[3]);  // a Thursday
    // Only one page is ever on the screen.
    EXPECT_EQ(drive().findAllByTag(MainScreen::kPageTag + 1).size(), 0u);
}

TEST_F(HomeScreen, RecordFromAnotherYearMarksTheSameDayAndMonth) {
    // The list holds day-month-year entries without leading zeros, each closed by a comma. Both
    // are from 2015 while the pages shown are of 2016, so a mark can only come from matching day
    // and month.
    EXPECT_TRUE(nm::settings::setListNote(*m_store, "14-2-2015,5-3-2015,"));
    openHome();
    ASSERT_NE(cell(5), nullptr);
    EXPECT_EQ(cell(5)->normalImage(), "img/bt/btExPreiods.png");
    EXPECT_EQ(cell(6)->normalImage(), "img/bt/btChoseDay.png");
    // A day's number is drawn slightly below the middle of its cell: 0.1 * 74 * 1.1 = 8.14 units.
    // On a marked day it is also fainter, 200 against 255.
    EXPECT_EQ(labelAt(cell(5)->getPosition() - tk::Vec2(0, 0.1f * 74 * 1.1f))->getOpacity(), 200);
    EXPECT_EQ(labelAt(cell(6)->getPosition() - tk::Vec2(0, 0.1f * 74 * 1.1f))->getOpacity(), 255);
    page(-1);
    EXPECT_EQ(cell(14)->normalImage(), "img/bt/btExPreiods.png");
    EXPECT_EQ(cell(13)->normalImage(), "img/bt/btChoseDay.png");
}

TEST_F(HomeScreen, ANotedDayShowsOneDotPerKindOfNoteUnderItsNumber) {
    // A day's note is stored under the same text as its entry here. The fields are split by bars
    // and, counted from 0, map to dots like this: 0 when "true" gives intercourse, 1 and 2 give
    // body, 3 and 4 measure, 5 medicine, 6 note. So "||||62.50||||" fills only field 4 and yields
    // one measure dot.
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "5-3-2016,6-3-2016,7-3-2016,29-2-2016,10-6-2015,"));
    ASSERT_TRUE(m_store->setString("10-6-2015", "||calm||||||"));  // read when June is shown
    ASSERT_TRUE(m_store->setString("5-3-2016", "||||62.50||||"));  // a weight, nothing else
    ASSERT_TRUE(m_store->setString("6-3-2016", "true|cramps||36.60||iron|scan|"));
    ASSERT_TRUE(m_store->setString("7-3-2016", "false||||||||"));  // noted, but holds nothing
    ASSERT_TRUE(m_store->setString("29-2-2016", "|||||iron|||"));  // a grey day of February
    openHome();
    // Names come back in the order of the page's children, so the comparisons also fix the order
    // of the dots. The page is fetched at each call, which lets the same lambda serve after
    // paging.
    auto dotsOf = [this](int tag) {
        std::vector<std::string> names;
        for (const auto& child : monthPage()->getChildren())
            if (child->getTag() == tag && child->getName().rfind("dot.", 0) == 0) names.push_back(child->getName());
        return names;
    };
    EXPECT_EQ(dotsOf(5), std::vector<std::string>{"dot.measure"});
    // Fields 1 and 3 are filled and 2 and 4 empty, yet body and measure each get their dot: one
    // filled field of a kind is enough.
    EXPECT_EQ(dotsOf(6), (std::vector<std::string>{"dot.intercourse", "dot.body", "dot.measure", "dot.medicine",
                                                   "dot.note"}));
    // "false" and empty fields count as nothing. The day is still in the list, so its cell keeps
    // the marked image without any dot.
    EXPECT_TRUE(dotsOf(7).empty());
    EXPECT_EQ(cell(7)->normalImage(), "img/bt/btExPreiods.png");
    EXPECT_TRUE(dotsOf(8).empty());
    EXPECT_EQ(dotsOf(MainScreen::kLeadingCell + 29), std::vector<std::string>{"dot.medicine"});
    // June 2016 shows the dot of a note written in June 2015: dots, like marks, ignore the year.
    page(3);
    EXPECT_EQ(dotsOf(10), std::vector<std::string>{"dot.body"});
    // Coming back builds March again, and its dots must come back with it.
    page(-3);
    EXPECT_EQ(dotsOf(5), std::vector<std::string>{"dot.measure"});

    // The weight's dot sits under the number, inside the cell, clear of the
    // number's own box.
    auto dot = findIn(monthPage(), [](const tk::Node& n) { return n.getName() == "dot.measure" && n.getTag() == 5; });
    ASSERT_NE(dot, nullptr);
    tk::Vec2 centre = cell(5)->getPosition();
    EXPECT_NEAR(dot->getPositionX(), centre.x, 0.5f);
    EXPECT_LT(dot->getPositionY(), centre.y);
    // Half the cell's height is 0.5 * 74 * 1.1 = 40.7 units, so the dot's centre stays above the
    // lower edge.
    EXPECT_GT(dot->getPositionY(), centre.y - 0.5f * 74 * 1.1f);
    tk::Label* number = nullptr;
    // The number is found by its text and column, not by its exact height, because its height is
    // what the next check measures.
    for (const auto& child : monthPage()->getChildren()) {
        auto* label = dynamic_cast<tk::Label*>(child.get());
        if (label && label->getString() == "5" && std::abs(label->getPositionX() - centre.x) < 0.5f) number = label;
    }
    ASSERT_NE(number, nullptr);
    // The label's box reaches lower than its digits. Its foot is half its height under its centre,
    // and the baseline is taken as a quarter of the 45 unit font size above that, 11.25 units. The
    // dot's upper edge must lie below this line.
    EXPECT_GT(number->getPositionY() - number->getContentSize().height / 2 + 0.25f * 45,  // the digits' baseline
              dot->getPositionY() + dot->getContentSize().height / 2);

    // At the largest text size the larger number still ends above its dot.
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Largest));
    // The old run is dropped before the screen is built again with the new text size. Nodes and
    // cells from the first build must not be used after this; centre is a plain copy, and still
    // valid because text size does not move the columns.
    m_drive.reset();
    openHome();
    dot = findIn(monthPage(), [](const tk::Node& n) { return n.getName() == "dot.measure" && n.getTag() == 5; });
    ASSERT_NE(dot, nullptr);
    number = nullptr;
    for (const auto& child : monthPage()->getChildren()) {
        auto* label = dynamic_cast<tk::Label*>(child.get());
        if (label && label->getString() == "5" && std::abs(label->getPositionX() - centre.x) < 0.5f) number = label;
    }
    ASSERT_NE(number, nullptr);
    // The baseline allowance grows with the font, so the same quarter is taken of the scaled size.
    const float size = 45 * nm::settings::textScale(nm::settings::TextSize::Largest);
    EXPECT_GT(number->getPositionY() - number->getContentSize().height / 2 + 0.25f * size,
              dot->getPositionY() + dot->getContentSize().height / 2);
}

TEST_F(HomeScreen, TodayIsRingedOnlyInTodaysMonthAndYear) {
    openHome();
    auto ring = drive().findByName("todayRing");
    ASSERT_NE(ring, nullptr);
    tk::Vec2 day15 = cell(15)->getPosition();
    // The ring stands left of and below the centre of the 15th: 0.3 * 110 = 33 units across and
    // 0.3 * 81.4 = 24.42 down.
    EXPECT_NEAR(ring->getPositionX(), day15.x - 0.3f * 100 * 1.1f, 0.01f);
    EXPECT_NEAR(ring->getPositionY(), day15.y - 0.3f * 74 * 1.1f, 0.01f);
    // April has a 15th too, so matching the day alone would still draw the ring. Eleven pages
    // later the month matches as well, and only the year tells the pages apart.
    page(1);
    EXPECT_EQ(drive().findByName("todayRing"), nullptr);
    page(11);  // March 2017
    EXPECT_EQ(drive().findByName("todayRing"), nullptr);
}

// The page to turn to, the cell to tap there, and the full date its note must open with.
struct TapCase {
    const char* name;
    int pages;
    int tag;
    int day, month, year;
};

class HomeDayTaps : public HomeScreen, public ::testing::WithParamInterface<TapCase> {};

std::string tapName(const ::testing::TestParamInfo<TapCase>& c) { return c.param.name; }

TEST_P(HomeDayTaps, ATapOpensTheNoteOfThatDate) {
    const TapCase& c = GetParam();
    // Must come before the tap, as it sets up the recording that m_dayNotes is read from.
    recordDayNotes();
    openHome();
    page(c.pages);
    ASSERT_NE(cell(c.tag), nullptr);
    drive().tap(*cell(c.tag));
    EXPECT_NE(screenAs<nm::ListNote>(), nullptr);
    // Exactly one note may open; a tap handled twice would leave two entries.
    ASSERT_EQ(m_dayNotes.size(), 1u);
    const std::tm& date = m_dayNotes[0];
    EXPECT_EQ(date.tm_mday, c.day);
    // In std::tm months count from 0 and years from 1900, hence the corrections here and on the
    // next line.
    EXPECT_EQ(date.tm_mon + 1, c.month);
    EXPECT_EQ(date.tm_year + 1900, c.year);
    EXPECT_EQ(date.tm_hour, 10);  // the time of day is kept
}

// A grey cell opens its own month, not the one on the page. Eight pages on from March is November
// 2016, where the trailing 1 means 1 December; the leading 29 on March's page is the leap day of
// February.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeDayTaps,
    ::testing::Values(TapCase{"dayOfTheMonth", 0, 5, 5, 3, 2016},
                      TapCase{"leadingDayOfTheMonthBefore", 0, MainScreen::kLeadingCell + 29, 29, 2, 2016},
                      TapCase{"trailingDayOfTheMonthAfter", 8, MainScreen::kTrailingCell + 1, 1, 12, 2016},
                      TapCase{"dayOfAnEarlierYear", -12, 31, 31, 3, 2015}),
    tapName);

TEST_F(HomeScreen, LongPressOrDragOnADayDoesNotOpenIt) {
    recordDayNotes();
    openHome();
    tk::Vec2 at = drive().centreOf(*cell(9));
    drive().press(at.x, at.y, 0.5);
    EXPECT_NE(screenAs<MainScreen>(), nullptr);
    drive().drag(at.x, at.y, at.x, at.y + 200, 4);  // quicker than a long press
    EXPECT_NE(screenAs<MainScreen>(), nullptr);
    EXPECT_TRUE(m_dayNotes.empty());
    // The drag began on a cell and still moved the content, so a day button does not keep the
    // touch from the scrolling. 200 pixels give 200 units because the default size has a scale of
    // 1.
    EXPECT_NEAR(home().container()->getPositionY(), 200, 0.01f);
}

class HomeDrag : public HomeScreen, public ::testing::WithParamInterface<PixelSize> {};

TEST_P(HomeDrag, ContentFollowsTheFingerBetweenItsLimits) {
    openHome(GetParam());
    const float scale = home().frame().scale;
    const float frameHeight = home().frame().size.height;
    // A screen shorter than the minimum still gets a layout of that minimum height. The upper drag
    // limit below is worked out from this height, not from the visible one.
    EXPECT_EQ(frameHeight, std::max(ctx().director().visibleSize().height, nm::LayoutFrame::kMinLayoutHeight));
    auto& content = *home().container();

    // Drags are given in screen pixels and positions in layout units, so the distance is
    // multiplied by the scale to move the content by exactly 50. Each drag continues from where
    // the last one left the content.
    drive().drag(480, 300, 480, 300 + 50 * scale);
    EXPECT_NEAR(content.getPositionY(), 50, 0.01f);
    EXPECT_EQ(content.getPositionX(), 0);

    // Far longer than the room left, so the content must stop at its lower limit of -98 instead of
    // following the finger.
    drive().drag(480, 600, 480, -3000);
    EXPECT_NEAR(content.getPositionY(), -98, 0.01f);

    // The same at the other end, where the limit grows with the frame: 1.1 times its height plus
    // 2.
    drive().drag(480, 100, 480, 5000);
    EXPECT_NEAR(content.getPositionY(), 1.1f * frameHeight + 2, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HomeDrag, ::testing::Values(kPhone, kLandscape), sizeName);

// --- Banner and guidance ---

TEST_F(HomeScreen, CountdownCountsThirtyDayMonthsDaysAndHoursToTheDueInstant) {
    std::time_t now = clock().now();
    // 2592000 is 30 * 86400 seconds. Dividing the remainder step by step gives 2 months, then 3
    // days, then 5 hours, and the last 59 seconds are dropped, not rounded up.
    EXPECT_TRUE(nm::settings::setEndDate(*m_store, int(now + 2 * 2592000 + 3 * 86400 + 5 * 3600 + 59)));
    openHome();
    EXPECT_EQ(drive().findByName("countdown")->describedText(), "2 months  3 days  5 hours left");
}

TEST_F(HomeScreen, CountdownIsZeroOnceTheDueInstantHasPassed) {
    // A day late would give negative parts if it were divided as it stands; the line shows zeros
    // instead.
    EXPECT_TRUE(nm::settings::setEndDate(*m_store, int(clock().now() - 86400)));
    openHome();
    EXPECT_EQ(drive().findByName("countdown")->describedText(), "0 months  0 days  0 hours left");
}

TEST_F(HomeScreen, CountdownAndReminderReadInVietnameseWhenVietnameseIsChosen) {
    std::time_t now = clock().now();
    EXPECT_TRUE(nm::settings::setEndDate(*m_store, int(now + 1 * 2592000 + 2 * 86400 + 1 * 3600)));
    EXPECT_TRUE(nm::settings::setLanguage(*m_store, nm::kLanguageVietnamese));
    openHome();
    EXPECT_EQ(drive().findByName("countdown")->describedText(), "Còn 1 tháng  2 ngày  1 giờ");
    EXPECT_EQ(drive().findByName("reminder")->describedText(), "Lời nhắc");
}

class HomeBanner : public HomeScreen, public ::testing::WithParamInterface<PixelSize> {};

TEST_P(HomeBanner, LongestCountdownStaysInsideTheScreenInBothLanguages) {
    // 29 days and 23 hours are the largest remainders possible, and 10 months adds a second digit,
    // so all three numbers are at their widest.
    EXPECT_TRUE(nm::settings::setEndDate(*m_store, int(clock().now() + 10 * 2592000 + 29 * 86400 + 23 * 3600)));
    for (const char* language : {nm::kLanguageEnglish, nm::kLanguageVietnamese}) {
        m_drive.reset();
        EXPECT_TRUE(nm::settings::setLanguage(*m_store, language));
        openHome(GetParam());
        auto box = drive().findByName("countdown")->getBoundingBox();
        EXPECT_GE(box.minX(), 0) << language;
        EXPECT_LE(box.maxX(), home().frame().size.width) << language;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HomeBanner, ::testing::Values(kPhone, kLandscape), sizeName);

// Under the calendar, what each dot means: five dots with their words, on
// lines inside the screen, below the calendar sheet, none over another.
TEST_P(HomeBanner, TheLegendOfTheDotsFitsUnderTheCalendarInBothLanguages) {
    // Vietnamese is also tried at the largest text size, where the words take the most room on
    // each line.
    const std::pair<const char*, nm::settings::TextSize> cases[] = {
        {nm::kLanguageEnglish, nm::settings::TextSize::Normal},
        {nm::kLanguageVietnamese, nm::settings::TextSize::Normal},
        {nm::kLanguageVietnamese, nm::settings::TextSize::Largest},
    };
    for (const auto& [language, textSize] : cases) {
        SCOPED_TRACE(std::string(language) + " at text size " + std::to_string(static_cast<int>(textSize)));
        m_drive.reset();
        EXPECT_TRUE(nm::settings::setLanguage(*m_store, language));
        EXPECT_TRUE(nm::settings::setTextSize(*m_store, textSize));
        openHome(GetParam());
        std::vector<tk::NodePtr> dots, words;
        for (const auto& child : home().container()->getChildren()) {
            if (child->getName() == "legendDot") dots.push_back(child);
            if (child->getName() == "legendWord") words.push_back(child);
        }
        ASSERT_EQ(dots.size(), 5u);
        ASSERT_EQ(words.size(), 5u);
        // Words are collected in child order, the same order as the kinds of dots, so index 1 is
        // the body and index 2 the measures.
        EXPECT_EQ(words[1]->describedText(), nm::LocalizedString(ctx(), "lgBody"));
        EXPECT_EQ(words[2]->describedText(), nm::LocalizedString(ctx(), "lgMeasure"));
        auto sheet = findIn(home().container(), [](const tk::Node& n) {
            auto* sprite = dynamic_cast<const tk::Sprite*>(&n);
            return sprite && sprite->getFile() == "img/calBg.png";
        });
        ASSERT_NE(sheet, nullptr);
        std::vector<tk::Rect> boxes;
        for (const auto& n : dots) boxes.push_back(n->getBoundingBox());
        for (const auto& n : words) boxes.push_back(n->getBoundingBox());
        // Indexes 0 to 4 are dots and 5 to 9 words. Starting j after i compares each pair once and
        // never a box with itself, so a dot touching its own word fails as well.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(boxes[i].minX(), 0);
            EXPECT_LE(boxes[i].maxX(), home().frame().size.width);
            EXPECT_LE(boxes[i].maxY(), sheet->getBoundingBox().minY());
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(nmtest::overlap(boxes[i], boxes[j])) << i << " and " << j;
        }
    }
}

// The week's guidance at every text size stays on its panel, each line's
// bullet beside its first line, and the week's card stays under the panel.
TEST_F(HomeScreen, TheGuidancePanelReachesUnderItsLastLineAndEachBulletStandsByItsFirstLineAtEveryTextSize) {
    EXPECT_TRUE(nm::settings::setLanguage(*m_store, nm::kLanguageVietnamese));
    // Replaces the 28 days stored by SetUp, which puts the screen in a later week.
    storePregnancyStartedDaysAgo(7 * 20);
    for (auto size : {nm::settings::TextSize::Normal, nm::settings::TextSize::Large, nm::settings::TextSize::Largest}) {
        SCOPED_TRACE(static_cast<int>(size));
        EXPECT_TRUE(nm::settings::setTextSize(*m_store, size));
        m_drive.reset();
        openHome();
        auto panel = findIn(home().container(), [](const tk::Node& n) {
            auto* sprite = dynamic_cast<const tk::Sprite*>(&n);
            return sprite && sprite->getFile() == "img/bg_home_note.png";
        });
        ASSERT_NE(panel, nullptr);
        const float panelFoot = panel->getBoundingBox().minY();
        for (const char* name : {"stage", "weekText", "weekNote", "foodHeading", "foodText"}) {
            auto line = home().container()->getChildByName(name);
            ASSERT_NE(line, nullptr) << name;
            // A week may have no food tip or may hide its note; such a line has nothing to keep on
            // the panel and needs no bullet.
            if (!line->isVisible() || line->describedText().empty()) continue;
            EXPECT_GE(line->getBoundingBox().minY(), panelFoot) << name;
            auto bullet = home().container()->getChildByName(std::string("bullet.") + name);
            ASSERT_NE(bullet, nullptr) << name;
            auto* label = dynamic_cast<tk::Label*>(line.get());
            ASSERT_NE(label, nullptr);
            const tk::Rect box = line->getBoundingBox();
            // The box covers all wrapped lines, so its height is split evenly among them: 120
            // units over 3 lines puts the bullet within the top 40. The max keeps a line count of
            // 0 from dividing by zero.
            const float firstLine = box.size.height / float(std::max(1, label->lineCount()));
            EXPECT_LE(bullet->getPositionY(), box.maxY()) << name;
            EXPECT_GE(bullet->getPositionY(), box.maxY() - firstLine) << name;
        }
        auto card = drive().findByName("weekCard");
        // Both boxes are taken on the screen, so the comparison holds whatever parents the two
        // nodes have. One unit of slack allows for rounding where they meet.
        if (card) EXPECT_LE(screenBox(*card).maxY(), screenBox(*panel).minY() + 1);
    }
}

TEST_F(HomeScreen, TodaysLinePutsTheDayFirstOnlyInVietnamese) {
    // Translates in the language set at the moment of the call, so the same lambda gives English
    // words first and Vietnamese ones after the switch.
    auto word = [this](const char* key) { return nm::LocalizedString(ctx(), std::string(key)); };
    openHome();
    EXPECT_EQ(drive().findByName("today")->describedText(),
              word("today") + ": " + word("Tuesday") + ", " + word("March") + " 15, 2016");
    m_drive.reset();
    EXPECT_TRUE(nm::settings::setLanguage(*m_store, nm::kLanguageVietnamese));
    openHome();
    EXPECT_EQ(drive().findByName("today")->describedText(),
              word("today") + ": " + word("Tuesday") + ", 15 " + word("March") + ", 2016");
    EXPECT_NE(word("today"), "today");  // the Vietnamese file was read
}

TEST_F(HomeScreen, LongestDateLineStaysInsideTheScreen) {
    clock().setFixed(localTime(28, 9, 2016, 10, 0));  // a Wednesday in September
    // The pregnancy from SetUp was counted back from the old date, so it is stored again once the
    // clock has moved.
    storePregnancyStartedDaysAgo(28);
    openHome();
    auto today = drive().findByName("today");
    EXPECT_LE(today->getBoundingBox().maxX(), home().frame().size.width - 24 + 0.01f);
    // Guards the test itself: the line must nearly fill its room, or the limit above would pass
    // for any short text.
    EXPECT_GT(today->getBoundingBox().size.width, 0.9f * (home().frame().size.width - 132));
}

struct WeekCase {
    const char* name;
    int week;
    bool food;      // heading and text shown
    bool weekNote;  // shown
};

class HomeGuidance : public HomeScreen, public ::testing::WithParamInterface<WeekCase> {};

std::string weekName(const ::testing::TestParamInfo<WeekCase>& c) { return c.param.name; }

TEST_P(HomeGuidance, LinesStackUnderEachOtherByTheirRenderedHeights) {
    const WeekCase& c = GetParam();
    // Week n begins (n - 1) * 7 days after the start: week 1 is day 0, week 5 day 28, week 42 day
    // 287.
    storePregnancyStartedDaysAgo((c.week - 1) * 7);
    openHome();
    auto line = [&](const char* name) { return std::static_pointer_cast<tk::Label>(drive().findByName(name)); };
    auto stage = line("stage"), text = line("weekText"), note = line("weekNote"), heading = line("foodHeading"),
         food = line("foodText");
    // Where the next line must start. A line's position is its top, so its height and a gap of 30
    // are taken off and the fraction is cut: 500 - 45.5 - 30 = 424.5 becomes 424. Cutting the same
    // way as the screen is what lets the checks below ask for exact equality.
    auto below = [](const tk::Label& l) { return float(int(l.getPositionY() - l.getContentSize().height - 30)); };
    const float width = home().frame().size.width;

    EXPECT_EQ(stage->getString(), nm::LocalizedString(ctx(), nm::stageKey(c.week)));
    EXPECT_EQ(text->getString(), nm::LocalizedString(ctx(), nm::weekTextKey(c.week)));
    EXPECT_EQ(text->getPositionY(), below(*stage));
    EXPECT_EQ(note->getPositionY(), below(*text));
    // Hiding the note does not close the gap; the lines after it are still placed below its full
    // height.
    EXPECT_EQ(note->isVisible(), c.weekNote);
    // The week text wraps inside 0.8 of the width.
    EXPECT_GT(text->lineCount(), 1);
    EXPECT_LE(text->getContentSize().width, 0.8f * width + 0.5f);
    if (c.food) {
        EXPECT_EQ(heading->getString(), nm::LocalizedString(ctx(), "foodRc"));
        EXPECT_EQ(heading->getPositionY(), below(*note));
        EXPECT_EQ(food->getPositionY(), below(*heading));
        EXPECT_FALSE(food->getString().empty());
    } else {
        EXPECT_EQ(heading->getString(), "");
        EXPECT_EQ(food->getString(), "");
        // Without a tip the empty heading takes no room, and the empty food line moves up to
        // directly below the note. It still has to be placed, because the running y is taken from
        // it next.
        EXPECT_EQ(food->getPositionY(), below(*note));
    }
    EXPECT_EQ(home().runningY(), int(below(*food)));
    // The month title stands at 0.8 of the running y, or lower, clear of
    // the week's card under the guidance.
    auto card = drive().findByName("weekCard");
    ASSERT_TRUE(card);
    // The card's position is its lower edge, so adding the height gives its top, which must stay
    // at least 27.5 units under the running y.
    EXPECT_LE(card->getPositionY() + card->getContentSize().height, float(home().runningY()) - 27.5f);
    // The lower of two candidates wins. With a running y of 1000 and a card bottom of 850, the
    // title goes to min(800, 760) = 760.
    EXPECT_NEAR(drive().findByName("monthTitle")->getPositionY(),
                std::min(0.8f * home().runningY(), home().weekCardBottom() - 90), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Weeks, HomeGuidance,
                         ::testing::Values(WeekCase{"firstWeeksHaveNoFoodTip", 1, false, true},
                                           WeekCase{"weekFiveHasTheFoodTip", 5, true, true},
                                           WeekCase{"weekFortyTwoHidesTheNoteButKeepsItsPlace", 42, true, false}),
                         weekName);

}  // namespace
}  // namespace nmtest
