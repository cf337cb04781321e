#include "model/KickSessions.h"

#include <gtest/gtest.h>

#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "InMemoryStore.h"

namespace nm {
namespace {

TEST(KickSessions, StoredTextReadsBackEntryByEntrySkippingWhatIsMalformed) {
    const struct {
        const char* text;
        std::vector<KickSession> expected;
    } cases[] = {
        {"", {}},
        {"5-3-2016,1457168400,754,10,0;", {{"5-3-2016", 1457168400, 754, 10, false}}},
        {"5-3-2016,1457168400,754,10,0;6-3-2016,1457254800,60,3,1;",
         {{"5-3-2016", 1457168400, 754, 10, false}, {"6-3-2016", 1457254800, 60, 3, true}}},
        // A last entry without its ';' still reads.
        {"5-3-2016,1,2,3,1", {{"5-3-2016", 1, 2, 3, true}}},
        // Each of these is skipped; the good one after it survives.
        {"5-3-2016,1,2,3;6-3-2016,1,2,3,0;", {{"6-3-2016", 1, 2, 3, false}}},           // a field missing
        {"5-3-2016,x,2,3,0;6-3-2016,1,2,3,0;", {{"6-3-2016", 1, 2, 3, false}}},         // not a number
        {"5-3-2016,1,-2,3,0;6-3-2016,1,2,3,0;", {{"6-3-2016", 1, 2, 3, false}}},        // negative time
        {"5-3-2016,1,2,3,2;6-3-2016,1,2,3,0;", {{"6-3-2016", 1, 2, 3, false}}},         // mark not 0/1
        {"05-03-2016,1,2,3,0;6-3-2016,1,2,3,0;", {{"6-3-2016", 1, 2, 3, false}}},       // not our day key
        {"appPass,1,2,3,0;;garbage;6-3-2016,1,2,3,0,9;", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseKickSessions(c.text), c.expected) << c.text;
}

TEST(KickSessions, FormattedSessionsReadBackTheSame) {
    std::vector<KickSession> sessions{{"5-3-2016", 1457168400, 754, 10, false}, {"31-12-2026", 1798675200, 0, 0, true}};
    EXPECT_EQ(formatKickSessions(sessions), "5-3-2016,1457168400,754,10,0;31-12-2026,1798675200,0,0,1;");
    EXPECT_EQ(parseKickSessions(formatKickSessions(sessions)), sessions);
}

TEST(KickSessions, AddingBeyondTheCapDropsTheOldestAndTheLastAreNewestFirst) {
    std::vector<KickSession> sessions;
    for (int i = 0; i < 5; ++i) sessions = withKickSession(sessions, {"1-1-2026", i, 60, i, false}, 3);
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions.front().start, 2);
    auto last = lastKickSessions(sessions, 2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].start, 4);
    EXPECT_EQ(last[1].start, 3);
    EXPECT_EQ(lastKickSessions(sessions, 10).size(), 3u);
}

TEST(KickCounter, CountsTapsOnlyWhileRunningAndDatesTheSessionByItsLocalStart) {
    const std::time_t start = localMidnight(5, 3, 2016) + 23 * 3600 + 50 * 60;  // 23:50
    KickCounter counter;
    counter.tap();
    EXPECT_EQ(counter.count(), 0);
    counter.start(start);
    for (int i = 0; i < 10; ++i) counter.tap();
    EXPECT_EQ(counter.elapsed(start + 65), 65);
    // Past midnight: the session belongs to the day it began on.
    KickSession s = counter.stop(start + 754, true);
    EXPECT_EQ(s, (KickSession{"5-3-2016", start, 754, 10, true}));
    EXPECT_FALSE(counter.isRunning());
    counter.tap();
    EXPECT_EQ(counter.count(), 0);
}

TEST(KickCounter, AStopBeforeTheStartTakesNoTime) {
    KickCounter counter;
    counter.start(1000);
    EXPECT_EQ(counter.stop(900, false).seconds, 0);
}

TEST(KickSessions, ClockTextShowsMinutesAndSecondsAndHoursFromAnHourOn) {
    const std::pair<int, const char*> cases[] = {{0, "0:00"}, {-5, "0:00"}, {59, "0:59"}, {754, "12:34"},
                                                 {3599, "59:59"}, {3600, "1:00:00"}, {7384, "2:03:04"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(clockText(seconds), text) << seconds;
}

class KickStore : public InMemoryStoreTest {};

TEST_F(KickStore, SavedSessionsAppendUnderTheirKeyAndDeletingAllDataRemovesBothTimerKeys) {
    EXPECT_TRUE(saveKickSession(store(), {"5-3-2016", 1457168400, 754, 10, false}));
    EXPECT_TRUE(saveKickSession(store(), {"6-3-2016", 1457254800, 60, 3, true}));
    EXPECT_EQ(store().getString(keys::kKickSessions, ""),
              "5-3-2016,1457168400,754,10,0;6-3-2016,1457254800,60,3,1;");
    EXPECT_TRUE(markLastKickSession(store(), false));
    EXPECT_EQ(store().getString(keys::kKickSessions, ""),
              "5-3-2016,1457168400,754,10,0;6-3-2016,1457254800,60,3,0;");
    EXPECT_TRUE(store().setString(keys::kContractionSessions, "1457168400/55;"));

    EXPECT_TRUE(settings::deleteAllData(store()));
    EXPECT_FALSE(store().contains(keys::kKickSessions));
    EXPECT_FALSE(store().contains(keys::kContractionSessions));
}

}  // namespace
}  // namespace nm
