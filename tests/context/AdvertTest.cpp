// The advert rule and the back-key table: what the host is asked for, on
// which screen and moment, with the flag on or off and the chances drawn.
#include <gtest/gtest.h>

#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "testdriver/TestDriver.h"
#include "context/Advert.h"
#include "context/AppContext.h"
#include "context/Navigation.h"
#include "context/Screen.h"

using namespace nm;

namespace {

struct AdvertFixture : ::testing::Test {
    AppContext ctx{KeyValueStore::openInMemory(), std::make_unique<RecordingHost>()};
    KeyValueStore* store = &ctx.store();
    RecordingHost* host = static_cast<RecordingHost*>(ctx.platform().host());
    void SetUp() override { ctx.random().seed(7); }
};

struct FixedCase {
    const char* name;
    AdScreen screen;
    AdMoment moment;
    bool flagBefore;
    std::vector<std::string> calls;
    bool flagAfter;
};

class AdvertFixedRules : public AdvertFixture, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(AdvertFixedRules, AskTheHostExactlyAsTheTableSays) {
    const auto& c = GetParam();
    EXPECT_TRUE(settings::setAdAllowed(*store, c.flagBefore));
    applyAdvertRule(ctx, c.screen, c.moment);
    EXPECT_EQ(host->names(), c.calls) << c.name;
    EXPECT_EQ(settings::adAllowed(*store), c.flagAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvertFixedRules,
    ::testing::Values(
        FixedCase{"setupBuiltClearsFlagAndHides", AdScreen::Setup, AdMoment::Built, true, {"hideBannerAds"}, false},
        FixedCase{"homeBuiltSetsFlagAndHides", AdScreen::Home, AdMoment::Built, false, {"hideBannerAds"}, true},
        FixedCase{"chartBuiltClearsFlagAndHides", AdScreen::Chart, AdMoment::Built, true, {"hideBannerAds"}, false},
        FixedCase{"chatBuiltHidesWithFlag", AdScreen::Chat, AdMoment::Built, true, {"hideBannerAds"}, true},
        FixedCase{"chatBuiltQuietWithoutFlag", AdScreen::Chat, AdMoment::Built, false, {}, false},
        FixedCase{"dayNoteControlsShowBanner", AdScreen::DayNote, AdMoment::ControlsBuilt, true, {"showBannerAds"}, true},
        FixedCase{"settingsBuiltShowsBanner", AdScreen::Settings, AdMoment::Built, true, {"showBannerAds"}, true},
        FixedCase{"dialogOpenHidesBanner", AdScreen::DayNote, AdMoment::DialogOpened, true, {"hideBannerAds"}, true},
        FixedCase{"passcodePanelHides", AdScreen::Settings, AdMoment::PasscodePanelOpened, true, {"hideBannerAds"}, true},
        FixedCase{"passcodePanelClosedShows", AdScreen::Settings, AdMoment::PasscodePanelClosed, true, {"showBannerAds"}, true},
        FixedCase{"backupHomeAlwaysFull", AdScreen::Backup, AdMoment::HomeButton, true, {"showFullAds"}, true},
        FixedCase{"signUpHomeAlwaysFull", AdScreen::SignUp, AdMoment::HomeButton, true, {"showFullAds"}, true},
        FixedCase{"noFlagNoFullAdvert", AdScreen::Backup, AdMoment::HomeButton, false, {}, false},
        FixedCase{"noFlagNoChance", AdScreen::DayNote, AdMoment::Left, false, {}, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct ChanceCase {
    const char* name;
    AdScreen screen;
    AdMoment moment;
    const char* call;
    int drawMax;  // chance drawMax / (drawMax + 1)
};

class AdvertChances : public AdvertFixture, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(AdvertChances, RequestUnlessTheDrawIsZero) {
    const auto& c = GetParam();
    EXPECT_TRUE(settings::setAdAllowed(*store, true));
    const int runs = 6000;
    for (int i = 0; i < runs; ++i) applyAdvertRule(ctx, c.screen, c.moment);
    double expected = runs * double(c.drawMax) / (c.drawMax + 1);
    EXPECT_EQ(host->count(c.call), int(host->calls().size())) << c.name;
    EXPECT_NEAR(host->count(c.call), expected, runs * 0.03) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvertChances,
    ::testing::Values(ChanceCase{"dayNoteCloseBanner", AdScreen::DayNote, AdMoment::Closed, "showBannerAds", 4},
                      ChanceCase{"dayNoteLeave", AdScreen::DayNote, AdMoment::Left, "showFullAds", 4},
                      ChanceCase{"dayNoteHome", AdScreen::DayNote, AdMoment::HomeButton, "showFullAds", 4},
                      ChanceCase{"settingsLeave", AdScreen::Settings, AdMoment::Left, "showFullAds", 1},
                      ChanceCase{"settingsHome", AdScreen::Settings, AdMoment::HomeButton, "showFullAds", 2},
                      ChanceCase{"chartBack", AdScreen::Chart, AdMoment::BackKey, "showFullAds", 3},
                      ChanceCase{"chatHome", AdScreen::Chat, AdMoment::HomeButton, "showFullAds", 1},
                      ChanceCase{"chatBack", AdScreen::Chat, AdMoment::BackKey, "showFullAds", 2},
                      ChanceCase{"signUpBack", AdScreen::SignUp, AdMoment::BackKey, "showFullAds", 2},
                      ChanceCase{"backupBack", AdScreen::Backup, AdMoment::BackKey, "showFullAds", 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BackKeyTable, EachScreenDoesWhatItsRowSays) {
    struct Row { ScreenId id; BackAction action; };
    for (Row r : {Row{ScreenId::PassLogin, BackAction::QuitGame}, Row{ScreenId::Setup, BackAction::QuitGame},
                  Row{ScreenId::Home, BackAction::QuitGame}, Row{ScreenId::DayNote, BackAction::CloseLayer},
                  Row{ScreenId::Settings, BackAction::CloseLayer}, Row{ScreenId::Chat, BackAction::LeaveToHome},
                  Row{ScreenId::SignUp, BackAction::LeaveToHome}, Row{ScreenId::Chart, BackAction::LeaveToHome},
                  Row{ScreenId::Backup, BackAction::LeaveToSettings}})
        EXPECT_EQ(backActionFor(r.id), r.action) << int(r.id);
}

// A screen built from the shared pattern, to drive the back key through the
// real dispatch path.
class ProbeScreen : public Screen {
public:
    bool init(ScreenId id, AdScreen ad) { return initScreen({id, nullptr, true, ad}); }
    int closed = 0;

protected:
    void closeLayer() override { ++closed; }
};

TEST_F(AdvertFixture, ChartBackKeyGoesHomeFirstSoTheChanceAppliesEvenAfterTheFlagWasOff) {
    tk::TestDriver drive(ctx, 960, 640);
    // A stand-in home that, like the real one, sets the flag when built.
    ctx.navigation().registerScreen(ScreenId::Home, [this] {
        applyAdvertRule(ctx, AdScreen::Home, AdMoment::Built);
        return tk::Scene::create();
    });
    int full = 0;
    for (int i = 0; i < 40; ++i) {
        drive.run(Screen::makeScene<ProbeScreen>(ctx, ScreenId::Chart, AdScreen::Chart));
        EXPECT_FALSE(settings::adAllowed(*store));  // the chart cleared it
        host->clear();
        drive.back();
        full += host->count("showFullAds");
    }
    EXPECT_GT(full, 20);  // about three in four
}

TEST_F(AdvertFixture, BackKeyOnTheLockSetupAndHomeScreensAsksTheHostToLeave) {
    tk::TestDriver drive(ctx, 960, 640);
    for (ScreenId id : {ScreenId::PassLogin, ScreenId::Setup, ScreenId::Home}) {
        drive.run(Screen::makeScene<ProbeScreen>(ctx, id, AdScreen::Home));
        host->clear();
        drive.back();
        EXPECT_EQ(host->names(), std::vector<std::string>{"quitGame"});
    }
}

TEST_F(AdvertFixture, BackKeyOnPanelScreensRunsCloseLayer) {
    tk::TestDriver drive(ctx, 960, 640);
    auto screen = Screen::make<ProbeScreen>(ctx, ScreenId::DayNote, AdScreen::DayNote);
    auto scene = tk::Scene::create();
    scene->addChild(screen);
    drive.run(scene);
    drive.back();
    drive.back();
    EXPECT_EQ(screen->closed, 2);
}

}  // namespace
