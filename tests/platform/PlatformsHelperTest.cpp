#include "platform/PlatformsHelper.h"

#include <gtest/gtest.h>

#include "platform/RecordingHost.h"

namespace {

using Call = nm::RecordingHost::Call;

// Leaves no host installed behind it, whatever the test did.
class PlatformsHelperTest : public ::testing::Test {
protected:
    void SetUp() override { m_before = nm::PlatformsHelper::install(nullptr); }
    void TearDown() override { nm::PlatformsHelper::install(std::move(m_before)); }

    nm::RecordingHost* installRecorder() {
        auto host = std::make_unique<nm::RecordingHost>();
        auto* raw = host.get();
        nm::PlatformsHelper::install(std::move(host));
        return raw;
    }

    static void callEveryOperation() {
        nm::PlatformsHelper::showBannerAds();
        nm::PlatformsHelper::hideBannerAds();
        nm::PlatformsHelper::showFullAds();
        nm::PlatformsHelper::quitGame();
        nm::PlatformsHelper::shareAppLink();
        nm::PlatformsHelper::share("Tuần 12 🤰");
        nm::PlatformsHelper::CallNotice("Nhắc nhở", "Uống thuốc", 3, "not for the host");
    }

    std::unique_ptr<nm::HostActivity> m_before;
};

TEST_F(PlatformsHelperTest, WithoutAHostEveryOperationIsANoOpAndReportsOnline) {
    ASSERT_EQ(nm::PlatformsHelper::host(), nullptr);
    callEveryOperation();
    EXPECT_TRUE(nm::PlatformsHelper::isConnectedInternet());
}

TEST_F(PlatformsHelperTest, EveryOperationReachesTheHostWithItsArgumentsInOrder) {
    auto* host = installRecorder();
    callEveryOperation();
    EXPECT_TRUE(nm::PlatformsHelper::isConnectedInternet());
    const std::vector<Call> expected = {
        {"showBannerAds", {}},
        {"hideBannerAds", {}},
        {"showFullAds", {}},
        {"quitGame", {}},
        {"shareAppLink", {}},
        {"share", {"Tuần 12 🤰"}},
        {"callNotice", {"Nhắc nhở", "Uống thuốc", "3"}},  // the extra stays behind
        {"isConnectedInternet", {}},
    };
    EXPECT_EQ(host->calls(), expected);
}

TEST_F(PlatformsHelperTest, ConnectivityIsTheHostsAnswer) {
    auto* host = installRecorder();
    host->setConnected(false);
    EXPECT_FALSE(nm::PlatformsHelper::isConnectedInternet());
    host->setConnected(true);
    EXPECT_TRUE(nm::PlatformsHelper::isConnectedInternet());
}

TEST_F(PlatformsHelperTest, InstallHandsBackThePreviousHostAndRemovingItRestoresTheNoOps) {
    auto* first = installRecorder();
    auto second = std::make_unique<nm::RecordingHost>();
    second->setConnected(false);
    auto previous = nm::PlatformsHelper::install(std::move(second));
    EXPECT_EQ(previous.get(), first);

    auto removed = nm::PlatformsHelper::install(nullptr);
    ASSERT_NE(removed, nullptr);
    nm::PlatformsHelper::showFullAds();
    EXPECT_TRUE(nm::PlatformsHelper::isConnectedInternet());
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
