// The slide-out menu on the home screen: its drawers, where its buttons go,
// and the press feedback of its items.
#include <algorithm>
#include <functional>

#include "ScreenTestSupport.h"
#include "screens/home/MainScreen.h"
#include "model/Settings.h"
#include "toolkit/Url.h"
#include "context/FastCode.h"
#include "ui/MyMenuItemSprite.h"

namespace nmtest {
namespace {

using nm::FastCode;

// Drives the two drawers of the home screen by taps, the back key and a clock moved on by hand,
// once for each window shape. A drawer's state is read from its x position and from isMenuOpen,
// which is shared by both drawers. A corner press opens a drawer only while the menu is closed, so
// a test has to close one before opening the next, and has to let the slide time pass before it
// checks a position. Where a button leads is seen from the running screen, the recorded day notes,
// the opened addresses or the calls the host counted.
class SlideMenu : public ScreenTest, public ::testing::WithParamInterface<PixelSize> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        storePregnancyStartedDaysAgo(28);
        // Addresses are kept in a list instead of being opened, so a test can compare them.
        ctx().urls().setOpener([this](const std::string& url) { m_opened.push_back(url); });
        run(nm::MainScreen::createScene, GetParam());
        // Read after the scene runs, as the width depends on the window shape; the right drawer's
        // parked position is worked out from it.
        m_width = ctx().director().visibleSize().width;
    }
    tk::NodePtr drawer(const char* name) { return drive().findByName(name); }
    void tapCorner(const char* name) { drive().tap(*drive().findByName(name)); }
    void tapIn(const char* drawerName, int tag) {
        auto button = findTagIn(drawer(drawerName), tag);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(button, nullptr) << tag;
        drive().tap(*button);
    }
    // Opens the left drawer and lets it arrive.
    void openLeft() {
        tapCorner("menuLeft");
        drive().advance(FastCode::kDrawerOpenSeconds);
    }
    // Looks the drawer up by name on each call, so it also holds after a new scene has replaced
    // the old one.
    float x(const char* drawerName) { return drawer(drawerName)->getPositionX(); }
    static void collect(const tk::NodePtr& n, const char* className, std::vector<tk::NodePtr>& out) {
        if (std::string(n->className()) == className) out.push_back(n);
        for (const auto& c : n->getChildren()) collect(c, className, out);
    }

    std::vector<std::string> m_opened;
    float m_width = 960;
};

TEST_P(SlideMenu, CornerButtonOpensItsDrawerAndASecondPressClosesIt) {
    // Each drawer parks kDrawerPark outside its own edge: the left one below 0, the right one
    // beyond the window's width.
    EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
    EXPECT_EQ(x("rightDrawer"), m_width + FastCode::kDrawerPark);

    tapCorner("menuLeft");
    // Stopping halfway shows that the drawer slides and doesn't jump; the second half then brings
    // it to exactly 0.
    drive().advance(FastCode::kDrawerOpenSeconds / 2);
    EXPECT_GT(x("leftDrawer"), -FastCode::kDrawerPark);
    EXPECT_LT(x("leftDrawer"), 0);  // still sliding in
    drive().advance(FastCode::kDrawerOpenSeconds / 2);
    EXPECT_EQ(x("leftDrawer"), 0);
    EXPECT_TRUE(ctx().fastCode().isMenuOpen());

    tapCorner("menuLeft");
    drive().advance(FastCode::kDrawerCloseSeconds);
    EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
    EXPECT_FALSE(ctx().fastCode().isMenuOpen());

    tapCorner("menuRight");
    drive().advance(FastCode::kDrawerOpenSeconds);
    EXPECT_EQ(x("rightDrawer"), 0);
}

TEST_P(SlideMenu, OtherCornerWhileOpenOnlyCloses) {
    openLeft();
    tapCorner("menuRight");
    // Waits the opening time, so a right drawer that had wrongly started to open would be seen
    // away from its park.
    drive().advance(FastCode::kDrawerOpenSeconds);
    EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
    EXPECT_EQ(x("rightDrawer"), m_width + FastCode::kDrawerPark);
    EXPECT_FALSE(ctx().fastCode().isMenuOpen());
}

TEST_P(SlideMenu, TouchAnywhereBehindTheMenuClosesIt) {
    openLeft();
    auto today = drive().findByName("today");  // a line of text, no control
    tk::Vec2 at = drive().centreOf(*today);
    // Only the height comes from the text; the tap lands 60 in from the right edge, on the side
    // away from the open left drawer.
    drive().tap(m_width - 60, at.y);
    drive().advance(FastCode::kDrawerCloseSeconds);
    EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_P(SlideMenu, ATapOnAControlBehindTheOpenMenuClosesItToo) {
    openLeft();
    auto next = drive().findByName("nextMonth");  // a control that takes its touch
    ASSERT_TRUE(next);
    int month = screenAs<nm::MainScreen>()->displayedMonth();
    drive().tap(*next);
    drive().advance(FastCode::kDrawerCloseSeconds);
    EXPECT_FALSE(ctx().fastCode().isMenuOpen());
    EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
    // Months run from 1 to 12, and the remainder carries December over: 3 gives 4, 12 gives 1.
    EXPECT_EQ(screenAs<nm::MainScreen>()->displayedMonth(), month % 12 + 1);  // and the arrow did its work
}

TEST_P(SlideMenu, TheBackKeyWithADrawerOpenClosesTheDrawerAndNothingElse) {
    for (const char* corner : {"menuLeft", "menuRight"}) {
        tapCorner(corner);
        drive().advance(FastCode::kDrawerOpenSeconds);
        ASSERT_TRUE(ctx().fastCode().isMenuOpen());
        drive().back();
        drive().advance(FastCode::kDrawerCloseSeconds);
        EXPECT_FALSE(ctx().fastCode().isMenuOpen()) << corner;
        EXPECT_EQ(x("leftDrawer"), -FastCode::kDrawerPark);
        EXPECT_EQ(x("rightDrawer"), m_width + FastCode::kDrawerPark);
        // The count covers both rounds, so neither drawer's back press may have reached the
        // screen.
        EXPECT_EQ(m_host->count("quitGame"), 0) << "the back key went on to the screen";
    }
    // With the drawers closed the back key is the screen's again.
    drive().back();
    EXPECT_EQ(m_host->count("quitGame"), 1);
}

// On a phone the open drawer lies over the calendar's first columns (in a
// landscape window the calendar's column sits clear of it).
class SlideMenuOverCalendar : public SlideMenu {};

TEST_P(SlideMenuOverCalendar, TouchOnTheOpenPanelClosesItWithoutOpeningTheDayBeneath) {
    recordDayNotes();
    auto page = drive().findByName("page");
    // The tag alone could belong to another kind of node, so the class name is checked as well.
    auto day = findIn(page, [](const tk::Node& n) { return n.getTag() == 7 && std::string(n.className()) == "Button"; });
    ASSERT_NE(day, nullptr);
    tk::Vec2 at = drive().centreOf(*day);
    ASSERT_GT(at.y, 0);
    openLeft();
    auto panel = drawer("leftDrawer")->getChildren().front();
    // Makes sure the panel really covers the day; without this the tap could miss the panel and
    // the test would prove nothing.
    ASSERT_TRUE(panel->getBoundingBox().contains(at));
    drive().tap(at.x, at.y);
    drive().advance(FastCode::kDrawerCloseSeconds);
    EXPECT_TRUE(m_dayNotes.empty());
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
    EXPECT_FALSE(ctx().fastCode().isMenuOpen());
    // With the menu closed the same touch opens the day.
    drive().tap(at.x, at.y);
    EXPECT_EQ(m_dayNotes.size(), 1u);
}

// Tests of the base fixture are not repeated for this one; it runs only its own, and only at the
// phone size.
INSTANTIATE_TEST_SUITE_P(Phone, SlideMenuOverCalendar, ::testing::Values(kPhone), sizeName);

TEST_P(SlideMenu, NoteOpensTodayWhateverMonthTheCalendarShows) {
    recordDayNotes();
    auto next = drive().findByName("nextMonth");
    drive().tap(*next);
    drive().tap(*next);
    openLeft();
    tapIn("leftDrawer", FastCode::kMenuNote);
    EXPECT_NE(screenAs<nm::ListNote>(), nullptr);
    ASSERT_EQ(m_dayNotes.size(), 1u);
    // tm_mon counts from 0 and tm_year from 1900, so the three values mean 15 March 2016, although
    // the calendar was moved on two months.
    EXPECT_EQ(m_dayNotes[0].tm_mday, 15);
    EXPECT_EQ(m_dayNotes[0].tm_mon, 2);
    EXPECT_EQ(m_dayNotes[0].tm_year, 116);

    // The day note screen carries the menu too; home goes back to the home screen.
    openLeft();
    tapIn("leftDrawer", FastCode::kMenuHome);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_P(SlideMenu, DestinationsThatDoNotExistYetDoNothing) {
    openLeft();
    // Kept as a pointer, so the check below asks for the same screen object and not just for some
    // home screen.
    auto* before = screenAs<nm::MainScreen>();
    for (int tag : {FastCode::kMenuChart, FastCode::kMenuChat, FastCode::kMenuSettings}) {
        // Turns the menu tag into its screen id; a tag that is neither chart nor chat counts as
        // settings.
        if (ctx().navigation().isRegistered(tag == FastCode::kMenuChart  ? nm::ScreenId::Chart
                             : tag == FastCode::kMenuChat ? nm::ScreenId::Chat
                                                          : nm::ScreenId::Settings))
            continue;  // built meanwhile: it has tests of its own
        tapIn("leftDrawer", tag);
        EXPECT_EQ(screenAs<nm::MainScreen>(), before) << tag;
    }
}

TEST_P(SlideMenu, RateOpensTheStorePageAndShareAsksTheHost) {
    tapCorner("menuRight");
    drive().advance(FastCode::kDrawerOpenSeconds);
    tapIn("rightDrawer", FastCode::kMenuRate);
    EXPECT_EQ(m_opened, (std::vector<std::string>{nm::settings::storeUrl(*m_store)}));
    // The drawer isn't opened again: the second button is tapped where the first tap left it.
    tapIn("rightDrawer", FastCode::kMenuShare);
    EXPECT_EQ(m_host->count("shareAppLink"), 1);
}

TEST_P(SlideMenu, ItemFadesWhilePressedAndBackWhenReleased) {
    auto corner = drive().findByName("menuLeft");
    tk::Vec2 at = drive().centreOf(*corner);
    auto& d = ctx().director();
    // Press and release are sent apart, because a tap would leave no time between them for the
    // fade to finish.
    d.touchBegan(at);
    drive().advance(nm::MyMenuItemSprite::kFadeSeconds);
    EXPECT_EQ(corner->getOpacity(), nm::MyMenuItemSprite::kPressedOpacity);
    d.touchEnded(at);
    drive().advance(nm::MyMenuItemSprite::kFadeSeconds);
    EXPECT_EQ(corner->getOpacity(), 255);
}

// Each drawer button has its word under it, in the language in use, inside
// the panel and clear of the next button.
TEST_P(SlideMenu, EveryDrawerButtonHasItsWordUnderItInBothLanguages) {
    for (const char* language : {nm::kLanguageEnglish, nm::kLanguageVietnamese}) {
        // The language is stored before the home screen is built again, so that the new scene
        // starts with it.
        ASSERT_TRUE(nm::settings::setLanguage(*m_store, language));
        run(nm::MainScreen::createScene, GetParam());
        for (const char* drawerName : {"leftDrawer", "rightDrawer"}) {
            // The drawer name's first letter picks the corner button: l for the left one,
            // otherwise the right.
            drive().tap(*drive().findByName(drawerName[0] == 'l' ? "menuLeft" : "menuRight"));
            drive().advance(FastCode::kDrawerOpenSeconds + 0.1);
            auto drawerNode = drawer(drawerName);
            std::vector<tk::NodePtr> buttons, labels;
            collect(drawerNode, "MyMenuItemSprite", buttons);
            // Finds the labels by node name, where collect goes by class name; it is a
            // std::function because it calls itself.
            std::function<void(const tk::NodePtr&)> walk = [&](const tk::NodePtr& n) {
                if (n->getName() == "menuLabel") labels.push_back(n);
                for (const auto& c : n->getChildren()) walk(c);
            };
            walk(drawerNode);
            ASSERT_EQ(labels.size(), buttons.size()) << drawerName;
            // Sorted from top to bottom, as y grows upwards; buttons[i + 1] is then the next one
            // below, which word i must not reach.
            std::sort(buttons.begin(), buttons.end(),
                      [](const auto& a, const auto& b) { return a->getPositionY() > b->getPositionY(); });
            // The limits start the wrong way round, so if no child has the panel image, the checks
            // of the word against the panel fail instead of passing unnoticed.
            float panelLeft = 1e9, panelRight = -1e9;
            for (const auto& c : drawerNode->getChildren())
                if (c->describedImage() == "img/menu/bgShowMn.png") {
                    panelLeft = c->getBoundingBox().minX();
                    panelRight = c->getBoundingBox().maxX();
                }
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                auto label = findIn(drawerNode, [&](const tk::Node& n) {
                    return n.getName() == "menuLabel" && n.getTag() == buttons[i]->getTag();
                });
                ASSERT_NE(label, nullptr) << buttons[i]->getTag();
                EXPECT_NE(label->describedText(), "") << language;
                // rfind from position 0 can match only at the start, so this rejects a text
                // beginning with mn but not one that has it further on.
                EXPECT_EQ(label->describedText().rfind("mn", 0), std::string::npos) << "a key, not a word";
                tk::Rect word = label->getBoundingBox(), button = buttons[i]->getBoundingBox();
                // The sum of both edges is twice the centre, so a tolerance of 1 lets the centres
                // differ by half a unit: a word from 40 to 80 and a button from 30 to 91 give 120
                // and 121, which passes.
                EXPECT_NEAR(word.minX() + word.maxX(), button.minX() + button.maxX(), 1.f);  // centred
                EXPECT_LE(word.maxY(), button.minY());
                EXPECT_GE(word.minX(), panelLeft) << label->describedText();
                EXPECT_LE(word.maxX(), panelRight) << label->describedText();
                EXPECT_GE(word.minY(), 0) << label->describedText();
                if (i + 1 < buttons.size()) {
                    EXPECT_GT(word.minY(), buttons[i + 1]->getBoundingBox().maxY());
                }
            }
            // Closes this drawer before the next round; with it still open, the other corner's
            // press would only close it.
            drive().back();
            drive().advance(FastCode::kDrawerCloseSeconds + 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlideMenu, ::testing::Values(kPhone, kLandscape), sizeName);

}  // namespace
}  // namespace nmtest
