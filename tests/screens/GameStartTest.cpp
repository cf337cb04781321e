// The first-run setup: the picker's start and bounds, the two readings of
// the date, and what confirm stores.
#include "ScreenTestSupport.h"
#include "context/LocalizedString.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Menu.h"

namespace nmtest {
namespace {

using nm::DateStepper;
using nm::GameStart;

class GameStartScreen : public ScreenTest {
protected:
    GameStart& setup() {
        GameStart* s = screenAs<GameStart>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    void press(int tag, int times = 1) {
        auto item = findTagIn(ctx().director().runningScene(), tag);
        ASSERT_NE(item, nullptr) << tag;
        for (int i = 0; i < times; ++i) drive().tap(*item);
    }
    // Presses the arrows until the picker shows day/month/year.
    void pick(int day, int month, int year) {
        const DateStepper& s = setup().stepper();
        press(day > s.day() ? DateStepper::kDayUp : DateStepper::kDayDown, std::abs(day - s.day()));
        press(month > s.month() ? DateStepper::kMonthUp : DateStepper::kMonthDown, std::abs(month - s.month()));
        press(year > s.year() ? DateStepper::kYearUp : DateStepper::kYearDown, std::abs(year - s.year()));
        ASSERT_EQ(s.day(), day);
        ASSERT_EQ(s.month(), month);
        ASSERT_EQ(s.year(), year);
    }
    std::string imageOf(const char* name) {
        auto node = drive().findByName(name);
        return node ? static_cast<tk::MenuItemSprite&>(*node).normalImage() : "";
    }
};

TEST_F(GameStartScreen, AHeldArrowStepsAgainAndAgainUntilItLiftsAndATapStepsOnce) {
    run(GameStart::createScene);
    const DateStepper& s = setup().stepper();
    ASSERT_EQ(s.day(), 15);
    auto dayUp = findTagIn(ctx().director().runningScene(), DateStepper::kDayUp);
    ASSERT_NE(dayUp, nullptr);
    tk::Vec2 at = dayUp->convertToWorldSpace({dayUp->getContentSize().width / 2, dayUp->getContentSize().height / 2});

    // Held a second: one step after the delay, then one each interval, and
    // none more as it lifts.
    drive().press(at.x, at.y, 1.0);
    EXPECT_EQ(s.day(), 15 + 1 + int((1.0f - DateStepper::kRepeatDelay) / DateStepper::kRepeatInterval + 0.01f));
    const int afterHold = s.day();
    drive().tap(*dayUp);
    EXPECT_EQ(s.day(), afterHold + 1);
    drive().advance(2);  // nothing steps once the finger is up
    EXPECT_EQ(s.day(), afterHold + 1);

    // Held long, it stops at the bound.
    drive().press(at.x, at.y, 5.0);
    EXPECT_EQ(s.day(), 31);
}

// A first start must not wait on synced writes of values that absence
// already stands for (the language, the advert flag).
TEST_F(GameStartScreen, AFreshStoreIsLeftEmptyUntilTheDatesAreConfirmed) {
    run(GameStart::createScene);
    drive().advance(0.5);
    auto keys = m_store->allKeys();
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, std::vector<std::string>{});
    EXPECT_EQ(nm::settings::language(*m_store), nm::kLanguageEnglish);
    EXPECT_FALSE(nm::settings::adAllowed(*m_store));
}

TEST_F(GameStartScreen, ConfirmAtOnceStoresTheMonthBeforeTodayAndShowsHome) {
    run(GameStart::createScene);
    EXPECT_EQ(drive().findByName("pickDay")->describedText(), "15");
    EXPECT_EQ(drive().findByName("pickMonth")->describedText(), "2");
    EXPECT_EQ(drive().findByName("pickYear")->describedText(), "2016");
    EXPECT_TRUE(setup().isDueDateMode());
    EXPECT_EQ(imageOf("dd"), "img/bt/btCheckOn.png");
    EXPECT_EQ(imageOf("sd"), "img/bt/btCheckOff.png");
    // The guidance is said to be general before it is first shown.
    auto disclaimer = drive().findByName("disclaimer");
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(disclaimer->describedText(), nm::LocalizedString(ctx(), "LbDisclaimer"));
    EXPECT_NE(disclaimer->describedText(), "LbDisclaimer");
    // Being built clears the advert flag and hides the banner.
    EXPECT_EQ(m_host->names(), (std::vector<std::string>{"hideBannerAds"}));
    EXPECT_FALSE(nm::settings::adAllowed(*m_store));

    press(GameStart::kConfirm);
    drive().advance(0.1);

    EXPECT_EQ(nm::settings::startDate(*m_store), localTime(15, 2, 2016));
    EXPECT_EQ(nm::settings::endDate(*m_store), localTime(25, 11, 2016));
    ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
    EXPECT_NE(drive().findByName("countdown"), nullptr);
}

TEST_F(GameStartScreen, PickerStartsOnANormalisedDateAtTheEndOfAMonth) {
    clock().setFixed(localTime(31, 3, 2016, 23, 30));
    run(GameStart::createScene);
    // 31 February rolls over to 2 March in a leap year.
    EXPECT_EQ(setup().stepper().day(), 2);
    EXPECT_EQ(setup().stepper().month(), 3);
    EXPECT_EQ(setup().stepper().year(), 2016);
}

struct PickCase {
    const char* name;
    int day, month, year;
    bool startDateOption;
    std::time_t start, due;
};

class GameStartPicks : public GameStartScreen, public ::testing::WithParamInterface<PickCase> {};

std::string pickName(const ::testing::TestParamInfo<PickCase>& c) { return c.param.name; }

TEST_P(GameStartPicks, ConfirmStoresBothInstantsOfTheChosenReading) {
    const PickCase& c = GetParam();
    run(GameStart::createScene);
    pick(c.day, c.month, c.year);
    if (c.startDateOption) {
        press(GameStart::kStartDateOption);
        EXPECT_FALSE(setup().isDueDateMode());
        EXPECT_EQ(imageOf("sd"), "img/bt/btCheckOn.png");
        EXPECT_EQ(imageOf("dd"), "img/bt/btCheckOff.png");
    }
    press(GameStart::kConfirm);
    drive().advance(0.1);
    EXPECT_EQ(nm::settings::startDate(*m_store), c.start) << c.name;
    EXPECT_EQ(nm::settings::endDate(*m_store), c.due) << c.name;
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameStartPicks,
    ::testing::Values(
        PickCase{"dueDateAcrossTheYearEnd", 31, 3, 2016, false, localTime(31, 3, 2016), localTime(10, 1, 2017)},
        // A date later this year is accepted; the due day 44 of September rolls over.
        PickCase{"startDateInTheFuture", 20, 12, 2016, true, localTime(3, 1, 2017), localTime(14, 10, 2017)},
        PickCase{"day31OfAThirtyDayMonth", 31, 4, 2016, false, localTime(1, 5, 2016), localTime(10, 2, 2017)},
        PickCase{"leapDayInAnEarlierYear", 29, 2, 2012, false, localTime(29, 2, 2012), localTime(9, 12, 2012)}),
    pickName);

// Which date to enter is said between the title and the first option, in
// either language, on a phone and on the short desktop window (where the
// layout frame is scaled down and the room under the title is least).
class GameStartHelp : public GameStartScreen,
                      public ::testing::WithParamInterface<std::tuple<const char*, PixelSize>> {};

TEST_P(GameStartHelp, SaysWhichDateToEnterBetweenTheTitleAndTheFirstOption) {
    const auto& [language, size] = GetParam();
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, language));
    run(GameStart::createScene, size);
    auto box = [](const tk::NodePtr& node) {
        return tk::transformedHull(node->nodeToWorldTransform(), node->getContentSize());
    };
    auto help = drive().findByName("setupHelp");
    auto title = drive().findByText(nm::LocalizedString(ctx(), "LbFirst"));
    auto firstOption = drive().findByText(nm::LocalizedString(ctx(), "duedate"));
    ASSERT_TRUE(help && title && firstOption);
    EXPECT_EQ(help->describedText(), nm::LocalizedString(ctx(), "LbSetupHelp"));
    EXPECT_NE(help->describedText(), "LbSetupHelp");
    EXPECT_LE(box(help).maxY(), box(title).minY());
    EXPECT_GE(box(help).minY(), box(firstOption).maxY());
    // Shrunk to fit at most a little: it must stay as readable as the rest.
    EXPECT_GE(help->getScaleY(), 0.8f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, GameStartHelp,
                         ::testing::Combine(::testing::Values(nm::kLanguageEnglish, nm::kLanguageVietnamese),
                                            ::testing::Values(kPhone, kLandscape)),
                         [](const auto& param) {
                             const PixelSize& size = std::get<1>(param.param);
                             return std::string(std::get<0>(param.param) == std::string(nm::kLanguageEnglish)
                                                    ? "English"
                                                    : "Vietnamese") +
                                    "At" + std::to_string(size.width) + "x" + std::to_string(size.height);
                         });

TEST_F(GameStartScreen, ArrowsStopAtTheirBoundsWithoutWrapping) {
    run(GameStart::createScene);
    const DateStepper& s = setup().stepper();
    press(DateStepper::kYearUp);  // already the current year
    EXPECT_EQ(s.year(), 2016);
    press(DateStepper::kMonthDown, 3);  // 2 → 1, then stays
    EXPECT_EQ(s.month(), 1);
    press(DateStepper::kDayUp, 20);  // 15 → 31, then stays
    EXPECT_EQ(s.day(), 31);
    EXPECT_EQ(ctx().sound().playedEffects().size(), 24u);  // every press clicks, even at a bound
}

TEST_F(GameStartScreen, BackKeyAsksTheHostToLeaveAndStoresNothing) {
    run(GameStart::createScene);
    drive().back();
    EXPECT_EQ(m_host->count("quitGame"), 1);
    EXPECT_EQ(nm::settings::startDate(*m_store), 0);
    EXPECT_NE(screenAs<GameStart>(), nullptr);
}

}  // namespace
}  // namespace nmtest
