// The watch that turns due reminders into host notifications. Runs under
// Asia/Ho_Chi_Minh and Europe/Berlin (tests/CMakeLists.txt); the checks
// straddle Berlin's spring change of 2027 (28 March, 02:00 → 03:00).
#include "context/ReminderWatch.h"

#include <gtest/gtest.h>

#include "support/LocalClock.h"

#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "context/AppContext.h"

namespace nm {
namespace {

using nm::testing::at;

struct ReminderWatchTest : ::testing::Test {
    ReminderWatchTest() {
        auto recording = std::make_unique<RecordingHost>();
        host = recording.get();
        ctx = std::make_unique<AppContext>(KeyValueStore::openInMemory(), std::move(recording));
        ctx->resources().setRoots({NM_ASSETS_DIR});
        ctx->resources().setSearchPaths({"fonts", "lang"});
    }
    std::vector<RecordingHost::Call> reminders() const {
        std::vector<RecordingHost::Call> out;
        for (const auto& c : host->calls())
            if (c.name == "showReminder") out.push_back(c);
        return out;
    }
    std::unique_ptr<AppContext> ctx;
    RecordingHost* host = nullptr;
};

TEST_F(ReminderWatchTest, EachReminderIsToldOnceWhenItFallsDueAndNothingFromBeforeTheStart) {
    ASSERT_TRUE(settings::setAppointments(ctx->store(), {{2027, 3, 27, 9, 0, "before the start"},
                                                         {2027, 3, 28, 9, 30, "Midwife"}}));
    ASSERT_TRUE(settings::setTabletReminder(ctx->store(), {true, 8, 0}));
    ReminderWatch watch(*ctx, at(2027, 3, 28, 7, 0));

    EXPECT_EQ(watch.check(at(2027, 3, 28, 7, 59)), 0);
    EXPECT_EQ(watch.check(at(2027, 3, 28, 8, 0)), 1);
    EXPECT_EQ(watch.check(at(2027, 3, 28, 8, 0)), 0);  // the same moment again
    EXPECT_EQ(watch.check(at(2027, 3, 28, 9, 31)), 1);
    EXPECT_EQ(watch.check(at(2027, 3, 28, 9, 0)), 0);   // a clock set back
    EXPECT_EQ(watch.check(at(2027, 3, 29, 7, 59)), 0);
    EXPECT_EQ(watch.check(at(2027, 3, 29, 8, 0)), 1);   // 23 hours later in Berlin

    const std::vector<RecordingHost::Call> expected = {
        {"showReminder", {"Time for your tablet", "Your daily tablet reminder, 08:00"}},
        {"showReminder", {"Appointment", "09:30 Midwife"}},
        {"showReminder", {"Time for your tablet", "Your daily tablet reminder, 08:00"}},
    };
    EXPECT_EQ(reminders(), expected);
}

TEST_F(ReminderWatchTest, NothingIsToldWhileNoReminderIsSet) {
    ReminderWatch watch(*ctx, at(2027, 1, 1, 0, 0));
    EXPECT_EQ(watch.check(at(2027, 2, 1, 0, 0)), 0);
    EXPECT_TRUE(reminders().empty());
}

}  // namespace
}  // namespace nm
