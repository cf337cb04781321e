#include "platform/jni/JniHostActivity.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "TestJvm.h"

namespace {

using nm::test::JavaCall;

struct Operation {
    const char* name;
    std::function<void(nm::JniHostActivity&)> call;
    JavaCall arrives;  // what the Java stand-in records
};

// Every operation of the bridge, with the Java call it must become.
const std::vector<Operation>& everyOperation() {
    static const std::vector<Operation> ops = {
        {"showBannerAds", [](nm::JniHostActivity& h) { h.showBannerAds(); }, {u"showAdPopup"}},
        {"hideBannerAds", [](nm::JniHostActivity& h) { h.hideBannerAds(); }, {u"hideAdPopup"}},
        {"showFullAds", [](nm::JniHostActivity& h) { h.showFullAds(); }, {u"showFullAds"}},
        {"quitGame", [](nm::JniHostActivity& h) { h.quitGame(); }, {u"showStartAppBackpress"}},
        {"shareAppLink", [](nm::JniHostActivity& h) { h.shareAppLink(); }, {u"share"}},
        {"share", [](nm::JniHostActivity& h) { h.share("Bé yêu tuần 12"); },
         {u"postOnFacebook", u"Bé yêu tuần 12"}},
        {"callNotice(title, text, number)",
         [](nm::JniHostActivity& h) { h.callNotice("Nhắc nhở", "Uống sắt", -42); },
         {u"notifyUser", u"Nhắc nhở", u"Uống sắt", u"-42"}},
        {"callNotice()", [](nm::JniHostActivity& h) { h.callNotice(); }, {u"notifyUser"}},
        {"isConnectedInternet", [](nm::JniHostActivity& h) { h.isConnectedInternet(); },
         {u"getConnectivityStatus"}},
        {"showReminder", [](nm::JniHostActivity& h) { h.showReminder("Giờ uống thuốc", "08:00 viên sắt 🤰"); },
         {u"showReminder", u"Giờ uống thuốc", u"08:00 viên sắt 🤰"}},
        {"shareFile",
         [](nm::JniHostActivity& h) {
             h.shareFile("/data/exports/ninemoons-2026-12-25.pdf", "application/pdf", "Báo cáo cho nữ hộ sinh");
         },
         {u"shareFile", u"/data/exports/ninemoons-2026-12-25.pdf", u"application/pdf", u"Báo cáo cho nữ hộ sinh"}},
        {"systemPrefersDark", [](nm::JniHostActivity& h) { h.systemPrefersDark(); }, {u"getUiMode"}},
    };
    return ops;
}

// Starts every test from a quiet stand-in, and ends it by checking that the
// bridge left no exception pending and the JVM's JNI checks said nothing.
class JniHostActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = nm::test::jniEnv();
        m_outputBefore = nm::test::jvmOutput().size();
        nm::test::setHostConnected(true);
        nm::test::setHostThrowing(false);
        nm::test::drainHostCalls();
    }
    void TearDown() override {
        nm::test::setHostThrowing(false);
        nm::test::setHostConnected(true);
        EXPECT_EQ(nm::test::jvmOutput().substr(m_outputBefore), "");
    }

    void expectNothingPending(const char* after) {
        EXPECT_FALSE(m_env->ExceptionCheck()) << "exception left pending after " << after;
        m_env->ExceptionClear();
    }

    JNIEnv* m_env = nullptr;
    std::size_t m_outputBefore = 0;
};

TEST_F(JniHostActivityTest, EveryOperationReachesItsJavaMethodWithItsArguments) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    for (const auto& op : everyOperation()) {
        SCOPED_TRACE(op.name);
        op.call(host);
        expectNothingPending(op.name);
        EXPECT_EQ(nm::test::drainHostCalls(), std::vector<JavaCall>{op.arrives});
    }
}

TEST_F(JniHostActivityTest, TextsOutsideTheBasicPlaneArriveIntact) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    host.share("Tuần 12 🤰🏽 ằ ẵ ệ ỗ ợ ự ỵ");
    host.callNotice("👶 Chào bé", "Hôm nay 🍎 và 🥛", 7);
    host.share("");
    host.share(std::string("nul\0inside", 10));
    const std::vector<JavaCall> expected = {
        {u"postOnFacebook", u"Tuần 12 🤰🏽 ằ ẵ ệ ỗ ợ ự ỵ"},
        {u"notifyUser", u"👶 Chào bé", u"Hôm nay 🍎 và 🥛", u"7"},
        {u"postOnFacebook", u""},
        {u"postOnFacebook", std::u16string(u"nul\0inside", 10)},
    };
    EXPECT_EQ(nm::test::drainHostCalls(), expected);
}

TEST_F(JniHostActivityTest, IllFormedUtf8ArrivesWithReplacementCharacters) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    host.share("a\xff" "b\xe1\xbb" "c");
    EXPECT_EQ(nm::test::drainHostCalls(),
              (std::vector<JavaCall>{{u"postOnFacebook", u"a\uFFFDb\uFFFDc"}}));
}

TEST_F(JniHostActivityTest, ConnectivityIsTheHostsAnswer) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    nm::test::setHostConnected(false);
    EXPECT_FALSE(host.isConnectedInternet());
    nm::test::setHostConnected(true);
    EXPECT_TRUE(host.isConnectedInternet());
}

// Only the night bits count: the mode's type bits (normal, car, watch...)
// and an undefined night must not darken the screens.
TEST_F(JniHostActivityTest, TheSystemPrefersDarkWhenTheUiModesNightBitsSayYes) {
    struct Case {
        int uiMode;
        bool dark;
    };
    const Case cases[] = {
        {0x11, false},  // normal, night no
        {0x21, true},   // normal, night yes
        {0x23, true},   // car, night yes
        {0x01, false},  // night undefined
        {0x31, false},  // both night bits: not "yes"
    };
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiMode);
        nm::test::setHostUiMode(c.uiMode);
        EXPECT_EQ(host.systemPrefersDark(), c.dark);
    }
    nm::test::setHostUiMode(0x11);
    nm::test::drainHostCalls();
}

// The caller shows where the file is unless the phone really took it.
TEST_F(JniHostActivityTest, AFileIsSharedOnlyWhenTheHostsMethodReturned) {
    struct Case {
        const char* className;
        bool throwing;
        nm::FileHandOff expected;
    };
    const Case cases[] = {
        {nm::test::kHostClass, false, nm::FileHandOff::Shared},
        {nm::test::kHostClass, true, nm::FileHandOff::Kept},
        {"org/ninemoons/app/HostActivityLacking", false, nm::FileHandOff::Kept},
        {"org/ninemoons/app/NoSuchHost", false, nm::FileHandOff::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + (c.throwing ? " throwing" : ""));
        nm::JniHostActivity host(nm::test::jvm(), c.className);
        nm::test::setHostThrowing(c.throwing);
        EXPECT_EQ(host.shareFile("/data/exports/a.csv", "text/csv", "a.csv"), c.expected);
        expectNothingPending("shareFile");
        nm::test::drainHostCalls();
    }
}

TEST_F(JniHostActivityTest, AMissingClassOrMethodDoesNothingAndReportsOnline) {
    // The lacking class has a postOnFacebook(int) and an instance
    // getConnectivityStatus, neither of which may be taken for ours.
    for (const char* className : {"org/ninemoons/app/NoSuchHost",
                                  "org/ninemoons/app/HostActivityLacking"}) {
        SCOPED_TRACE(className);
        nm::JniHostActivity host(nm::test::jvm(), className);
        nm::test::setHostConnected(false);
        for (const auto& op : everyOperation()) {
            op.call(host);
            expectNothingPending(op.name);
        }
        EXPECT_TRUE(host.isConnectedInternet());
        expectNothingPending("isConnectedInternet");
        EXPECT_TRUE(nm::test::drainHostCalls().empty());
    }
}

TEST_F(JniHostActivityTest, AnExceptionInsideTheHostIsClearedAndConnectivityThenReportsOnline) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    nm::test::setHostThrowing(true);
    nm::test::setHostConnected(false);
    for (const auto& op : everyOperation()) {
        SCOPED_TRACE(op.name);
        op.call(host);
        expectNothingPending(op.name);
        EXPECT_EQ(nm::test::drainHostCalls(), std::vector<JavaCall>{op.arrives});
    }
    EXPECT_TRUE(host.isConnectedInternet());
    expectNothingPending("isConnectedInternet");
    // A host that failed to answer does not darken the screens.
    nm::test::setHostUiMode(0x21);
    EXPECT_FALSE(host.systemPrefersDark());
    expectNothingPending("systemPrefersDark");
    nm::test::setHostUiMode(0x11);
    nm::test::drainHostCalls();
}

TEST_F(JniHostActivityTest, RepeatedCallsLeaveNoLocalReferencesBehind) {
    // A frame of the smallest capacity: -Xcheck:jni reports as soon as the
    // live local references exceed it, so one leaked reference per call shows
    // within a handful of calls, and TearDown fails on the report.
    ASSERT_EQ(m_env->PushLocalFrame(1), JNI_OK);
    const auto& ops = everyOperation();
    for (const char* className : {nm::test::kHostClass, "org/ninemoons/app/HostActivityLacking"}) {
        nm::JniHostActivity host(nm::test::jvm(), className);
        for (int i = 0; i < 50000; ++i) ops[static_cast<std::size_t>(i) % ops.size()].call(host);
    }
    m_env->PopLocalFrame(nullptr);
    EXPECT_EQ(nm::test::drainHostCalls().size(), 50000u);
}

TEST_F(JniHostActivityTest, AThreadNotAttachedToTheJvmIsAttachedForTheCallOnly) {
    nm::JniHostActivity host(nm::test::jvm(), nm::test::kHostClass);
    jint afterCall = JNI_OK;
    std::thread worker([&] {
        host.share("từ luồng khác");
        void* env = nullptr;
        afterCall = nm::test::jvm()->GetEnv(&env, JNI_VERSION_1_8);
    });
    worker.join();
    EXPECT_EQ(afterCall, JNI_EDETACHED);
    EXPECT_EQ(nm::test::drainHostCalls(),
              (std::vector<JavaCall>{{u"postOnFacebook", u"từ luồng khác"}}));
}

}  // namespace
