// The kick counter and the contraction timer through the real dispatch path:
// taps on their controls, the clock moved by hand, and what the store holds.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "model/Contractions.h"
#include "model/KickSessions.h"
#include "screens/home/MainScreen.h"
#include "screens/tools/ContractionLayer.h"
#include "screens/tools/KickLayer.h"
#include "toolkit/Label.h"
#include "context/FastCode.h"

namespace {

using namespace nmtest;

std::string textOf(tk::TestDriver& drive, const char* name) {
    auto node = drive.findByName(name);
    auto label = std::dynamic_pointer_cast<tk::Label>(node);
    return label ? label->getString() : "<no " + std::string(name) + ">";
}

class ToolScreens : public ScreenTest, public ::testing::WithParamInterface<PixelSize> {
protected:
    void tapNamed(const char* name) {
        auto node = drive().findByName(name);
        ASSERT_TRUE(node && node->isVisibleInTree()) << name;
        drive().tap(*node);
    }
    void at(std::time_t instant) { clock().setFixed(instant); }
};

TEST_P(ToolScreens, AKickSessionCountsEachTapAndIsKeptWithItsDayAndTimeWhenStopped) {
    const std::time_t start = localTime(15, 3, 2016, 10, 0);
    run(nm::KickLayer::createScene, GetParam());
    EXPECT_EQ(textOf(drive(), "session.0"), nm::LocalizedString(ctx(), "kickNone"));
    EXPECT_FALSE(drive().findByName("stop")->isVisibleInTree());

    tapNamed("big");  // start
    EXPECT_EQ(textOf(drive(), "bigCaption"), nm::LocalizedString(ctx(), "kickTap"));
    for (int i = 0; i < 7; ++i) tapNamed("big");
    at(start + 754);
    drive().advance(1.1);  // the once-a-second refresh
    EXPECT_EQ(textOf(drive(), "count"), "7");
    EXPECT_EQ(textOf(drive(), "elapsed"), std::string(nm::LocalizedString(ctx(), "kickMovements")) + "  ·  12:34");

    tapNamed("stop");
    EXPECT_EQ(m_store->getString(nm::keys::kKickSessions, ""), "15-3-2016," + std::to_string(start) + ",754,7,0;");
    EXPECT_FALSE(drive().findByName("stop")->isVisibleInTree());
    EXPECT_EQ(textOf(drive(), "session.0"), "3/15 10:00  ·  7 " + std::string(nm::LocalizedString(ctx(), "kickMovements")) +
                                                "  ·  12:34");
}

TEST_P(ToolScreens, MarkingFewerMovementsTurnsThePlainLineIntoTheCallAndTheSessionKeepsTheMark) {
    run(nm::KickLayer::createScene, GetParam());
    EXPECT_EQ(textOf(drive(), "line"), nm::LocalizedString(ctx(), "kickLine"));
    tapNamed("big");
    tapNamed("big");
    tapNamed("less");  // while the session runs
    EXPECT_EQ(textOf(drive(), "line"), nm::LocalizedString(ctx(), "kickCallNow"));
    EXPECT_NE(textOf(drive(), "line").find("call your maternity unit now"), std::string::npos);
    tapNamed("stop");
    ASSERT_EQ(nm::loadKickSessions(*m_store).size(), 1u);
    EXPECT_TRUE(nm::loadKickSessions(*m_store)[0].lessThanUsual);

    // Between sessions the box changes the session just kept.
    tapNamed("less");
    EXPECT_EQ(textOf(drive(), "line"), nm::LocalizedString(ctx(), "kickLine"));
    EXPECT_FALSE(nm::loadKickSessions(*m_store)[0].lessThanUsual);
    tapNamed("less");
    EXPECT_TRUE(nm::loadKickSessions(*m_store)[0].lessThanUsual);

    // Opened again, the screen shows the last mark; a new session starts unmarked.
    run(nm::KickLayer::createScene, GetParam());
    EXPECT_EQ(textOf(drive(), "line"), nm::LocalizedString(ctx(), "kickCallNow"));
    tapNamed("big");
    EXPECT_EQ(textOf(drive(), "line"), nm::LocalizedString(ctx(), "kickLine"));
}

TEST_P(ToolScreens, LeavingTheKickCounterMidSessionKeepsWhatWasCounted) {
    run(nm::KickLayer::createScene, GetParam());
    tapNamed("big");
    tapNamed("big");
    tapNamed("big");
    drive().back();  // home
    auto kept = nm::loadKickSessions(*m_store);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].count, 2);
}

TEST_P(ToolScreens, TheContractionButtonTimesEachOneAndTheHourSummaryFollows) {
    const std::time_t t = localTime(15, 3, 2016, 10, 0);
    run(nm::ContractionLayer::createScene, GetParam());
    EXPECT_EQ(textOf(drive(), "contraction.0"), nm::LocalizedString(ctx(), "ctNone"));
    tapNamed("big");
    at(t + 42);
    drive().advance(1.1);
    EXPECT_EQ(textOf(drive(), "running"), "0:42");
    EXPECT_EQ(textOf(drive(), "bigCaption"), nm::LocalizedString(ctx(), "ctStop"));
    at(t + 58);
    tapNamed("big");
    at(t + 300);
    tapNamed("big");
    at(t + 362);
    tapNamed("big");
    EXPECT_EQ(m_store->getString(nm::keys::kContractionSessions, ""),
              std::to_string(t) + "/58," + std::to_string(t + 300) + "/62;");
    const std::string length = nm::LocalizedString(ctx(), "ctLength"), since = nm::LocalizedString(ctx(), "ctSince");
    EXPECT_EQ(textOf(drive(), "contraction.0"), "10:05  ·  " + length + " 1:02  ·  " + since + " 5:00");
    EXPECT_EQ(textOf(drive(), "contraction.1"), "10:00  ·  " + length + " 0:58");
    EXPECT_EQ(textOf(drive(), "hour.count"), std::string(nm::LocalizedString(ctx(), "ctCount")) + " 2");
    EXPECT_EQ(textOf(drive(), "hour.length"), std::string(nm::LocalizedString(ctx(), "ctAverageLength")) + " 1:00");
    EXPECT_EQ(textOf(drive(), "hour.gap"), std::string(nm::LocalizedString(ctx(), "ctAverageGap")) + " 5:00");
    EXPECT_FALSE(drive().findByName("notice")->isVisibleInTree());
    EXPECT_TRUE(drive().findByName("callLine")->isVisibleInTree());
}

TEST_P(ToolScreens, AnHourOfRegularContractionsShowsTheNoticeAndARunningOneSurvivesLeaving) {
    const std::time_t t = localTime(15, 3, 2016, 9, 0);
    std::vector<nm::ContractionSession> sessions;
    for (int i = 0; i < 13; ++i) {
        nm::toggleContraction(sessions, t + i * 300);
        nm::toggleContraction(sessions, t + i * 300 + 60);
    }
    nm::toggleContraction(sessions, t + 13 * 300);  // running
    ASSERT_TRUE(nm::saveContractionSessions(*m_store, sessions));
    at(t + 13 * 300 + 20);
    run(nm::ContractionLayer::createScene, GetParam());
    EXPECT_TRUE(drive().findByName("notice")->isVisibleInTree());
    EXPECT_EQ(textOf(drive(), "running"), "0:20");
    EXPECT_EQ(textOf(drive(), "bigCaption"), nm::LocalizedString(ctx(), "ctStop"));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ToolScreens, ::testing::Values(kPhone, kLandscape), sizeName);

class KickEntry : public ScreenTest {};

TEST_F(KickEntry, HomeOffersTheKickCounterFromWeek24AndTheMenuAlways) {
    storePregnancyStartedDaysAgo(7 * 22);  // week 23
    run(nm::MainScreen::createScene);
    EXPECT_EQ(drive().findByName("kickEntry"), nullptr);

    storePregnancyStartedDaysAgo(7 * 23);  // week 24
    run(nm::MainScreen::createScene);
    ASSERT_TRUE(drive().findByName("kickEntry"));
    drive().tap(*drive().findByName("kickEntry"));
    EXPECT_TRUE(screenAs<nm::KickLayer>());

    for (auto [tag, isThere] : {std::pair{int(nm::FastCode::kMenuKick), true},
                                std::pair{int(nm::FastCode::kMenuContractions), false}}) {
        drive().tap(*drive().findByName("menuLeft"));
        drive().advance(0.4);
        drive().tap(*findTagIn(drive().findByName("leftDrawer"), tag));
        EXPECT_EQ(screenAs<nm::KickLayer>() != nullptr, isThere) << tag;
        EXPECT_EQ(screenAs<nm::ContractionLayer>() != nullptr, !isThere) << tag;
    }
}

}  // namespace
