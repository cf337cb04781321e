#include "platform/PlatformsHelper.h"

#include <gtest/gtest.h>

#include "platform/RecordingHost.h"

namespace {

using Call = nm::RecordingHost::Call;

class PlatformsHelperTest : public ::testing::Test {
protected:
    nm::RecordingHost* installRecorder() {
        auto host = std::make_unique<nm::RecordingHost>();
        auto* raw = host.get();
        bridge.install(std::move(host));
        return raw;
    }

    void callEveryOperation() {
        bridge.showBannerAds();
        bridge.hideBannerAds();
        bridge.showFullAds();
        bridge.quitGame();
        bridge.shareAppLink();
        bridge.share("Tuần 12 🤰");
        bridge.CallNotice("Nhắc nhở", "Uống thuốc", 3, "not for the host");
        bridge.showReminder("Lịch khám", "09:30 Bác sĩ");
        bridge.shareFile("/d/exports/ninemoons-2026-12-25.csv", "text/csv", "ninemoons-2026-12-25.csv");
    }

    nm::PlatformsHelper bridge;
};

TEST_F(PlatformsHelperTest, WithoutAHostEveryOperationIsANoOpAndReportsOnline) {
    ASSERT_EQ(bridge.host(), nullptr);
    callEveryOperation();
    EXPECT_TRUE(bridge.isConnectedInternet());
}

TEST_F(PlatformsHelperTest, EveryOperationReachesTheHostWithItsArgumentsInOrder) {
    auto* host = installRecorder();
    callEveryOperation();
    EXPECT_TRUE(bridge.isConnectedInternet());
    const std::vector<Call> expected = {
        {"showBannerAds", {}},
        {"hideBannerAds", {}},
        {"showFullAds", {}},
        {"quitGame", {}},
        {"shareAppLink", {}},
        {"share", {"Tuần 12 🤰"}},
        {"callNotice", {"Nhắc nhở", "Uống thuốc", "3"}},  // the extra stays behind
        {"showReminder", {"Lịch khám", "09:30 Bác sĩ"}},
        {"shareFile", {"/d/exports/ninemoons-2026-12-25.csv", "text/csv", "ninemoons-2026-12-25.csv"}},
        {"isConnectedInternet", {}},
    };
    EXPECT_EQ(host->calls(), expected);
}

TEST_F(PlatformsHelperTest, AFileStaysWhereItIsWithoutAHostAndGoesTheHostsWayWithOne) {
    EXPECT_EQ(bridge.shareFile("/d/a.pdf", "application/pdf", "a.pdf"), nm::FileHandOff::Kept);
    auto* host = installRecorder();
    for (nm::FileHandOff answer : {nm::FileHandOff::Downloaded, nm::FileHandOff::Shared, nm::FileHandOff::Kept}) {
        host->setHandOff(answer);
        EXPECT_EQ(bridge.shareFile("/d/a.pdf", "application/pdf", "a.pdf"), answer);
    }
}

TEST_F(PlatformsHelperTest, ConnectivityIsTheHostsAnswer) {
    auto* host = installRecorder();
    host->setConnected(false);
    EXPECT_FALSE(bridge.isConnectedInternet());
    host->setConnected(true);
    EXPECT_TRUE(bridge.isConnectedInternet());
}

TEST_F(PlatformsHelperTest, InstallHandsBackThePreviousHostAndRemovingItRestoresTheNoOps) {
    auto* first = installRecorder();
    auto second = std::make_unique<nm::RecordingHost>();
    second->setConnected(false);
    auto previous = bridge.install(std::move(second));
    EXPECT_EQ(previous.get(), first);

    auto removed = bridge.install(nullptr);
    ASSERT_NE(removed, nullptr);
    bridge.showFullAds();
    EXPECT_TRUE(bridge.isConnectedInternet());
    EXPECT_TRUE(static_cast<nm::RecordingHost&>(*removed).calls().empty());
}

TEST(RecordingHost, ClearForgetsTheCallsButKeepsTheAnswer) {
    nm::RecordingHost host;
    host.setConnected(false);
    host.showBannerAds();
    host.callNotice();
    host.callNotice("t", "x", -1);
    EXPECT_EQ(host.count("callNotice"), 2);
    EXPECT_EQ(host.calls()[1], (Call{"callNotice", {}}));
    EXPECT_EQ(host.calls()[2], (Call{"callNotice", {"t", "x", "-1"}}));
    host.clear();
    EXPECT_TRUE(host.calls().empty());
    EXPECT_FALSE(host.isConnectedInternet());
    EXPECT_EQ(host.names(), std::vector<std::string>{"isConnectedInternet"});
}

}  // namespace
