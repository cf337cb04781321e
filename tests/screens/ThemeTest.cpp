// The palette follows the system while the stored choice says so: a screen
// built under a dark system is dark, and when the host reports a change the
// running screen is built again in the new palette (pictures, texts, the
// message boxes). A report that changes nothing leaves the screen alone.
#include <memory>

#include "ScreenTestSupport.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "ui/Theme.h"

namespace nmtest {
namespace {

class Theme : public ScreenTest {
protected:
    void SetUp() override { storePregnancyStartedDaysAgo(60); }
    // A label that every home shows in the "black" role.
    tk::Color3B weekdayColour() {
        auto label = std::dynamic_pointer_cast<tk::Label>(drive().findByText(nm::LocalizedString(ctx(), "Wed")));
        EXPECT_TRUE(label);
        return label ? label->getColor() : tk::Color3B{};
    }
};

TEST_F(Theme, AScreenBuiltUnderADarkSystemIsDarkAndAChangeBuildsTheRunningScreenAgainInTheNewPalette) {
    m_host->setPrefersDark(true);
    run(nm::MainScreen::createScene);
    EXPECT_EQ(nm::theme::inUse(), nm::theme::Shade::Dark);
    EXPECT_EQ(weekdayColour(), nm::theme::kDark.kText);
    EXPECT_LT(frameLuminance(ctx().director()), 0.1);

    // The system turns light while home runs.
    const tk::Node* before = ctx().director().runningScene().get();
    m_host->setPrefersDark(false);
    ctx().systemThemeChanged();
    drive().frame();
    ASSERT_TRUE(screenAs<nm::MainScreen>());
    EXPECT_NE(ctx().director().runningScene().get(), before);
    EXPECT_EQ(weekdayColour(), nm::theme::kLight.kText);
    EXPECT_GT(frameLuminance(ctx().director()), 0.5);

    // A report that keeps the palette builds nothing again.
    before = ctx().director().runningScene().get();
    ctx().systemThemeChanged();
    drive().frame();
    EXPECT_EQ(ctx().director().runningScene().get(), before);

    // And back to dark: a message box shown now takes the dark panel.
    m_host->setPrefersDark(true);
    ctx().systemThemeChanged();
    drive().frame();
    EXPECT_EQ(weekdayColour(), nm::theme::kDark.kText);
    ctx().messages().show(nm::LocalizedString(ctx(), "Message"), nm::LocalizedString(ctx(), "wNotSaved"));
    drive().frame();
    EXPECT_LT(frameLuminance(ctx().director()), 0.1);
}

TEST_F(Theme, AStoredLightOrDarkChoiceHoldsWhateverTheSystemSays) {
    const struct {
        nm::settings::ThemeChoice choice;
        bool systemDark;
        nm::theme::Shade shade;
    } cases[] = {
        {nm::settings::ThemeChoice::Light, true, nm::theme::Shade::Light},
        {nm::settings::ThemeChoice::Dark, false, nm::theme::Shade::Dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        ASSERT_TRUE(nm::settings::setThemeChoice(*m_store, c.choice));
        m_host->setPrefersDark(c.systemDark);
        run(nm::MainScreen::createScene);
        EXPECT_EQ(nm::theme::inUse(), c.shade);
        // The system changing its mind changes nothing.
        const tk::Node* before = ctx().director().runningScene().get();
        m_host->setPrefersDark(!c.systemDark);
        ctx().systemThemeChanged();
        drive().frame();
        EXPECT_EQ(ctx().director().runningScene().get(), before);
        EXPECT_EQ(nm::theme::inUse(), c.shade);
    }
}

// The browser fetches the dark pictures first: until they are there, dark
// screens would show light pictures, so the screens stay light and ask again.
TEST_F(Theme, WhileTheDarkPicturesCannotBeHadTheScreensStayLightAndAskAgain) {
    bool ready = false;
    int asked = 0;
    ctx().setDarkPicturesReady([&] {
        ++asked;
        return ready;
    });
    m_host->setPrefersDark(true);
    run(nm::MainScreen::createScene);
    EXPECT_EQ(nm::theme::inUse(), nm::theme::Shade::Light);
    EXPECT_EQ(weekdayColour(), nm::theme::kLight.kText);
    EXPECT_GT(asked, 0);
    ready = true;
    run(nm::MainScreen::createScene);
    EXPECT_EQ(nm::theme::inUse(), nm::theme::Shade::Dark);
    EXPECT_EQ(weekdayColour(), nm::theme::kDark.kText);
}

}  // namespace
}  // namespace nmtest
