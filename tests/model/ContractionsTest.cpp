#include "model/Contractions.h"

#include <gtest/gtest.h>

#include "InMemoryStore.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {
namespace {

constexpr std::int64_t T = 1'800'000'000;  // any instant

// `n` finished contractions of `length` seconds, `gap` seconds apart (start
// to start), the first at `first`.
ContractionSession regular(std::int64_t first, int n, int gap, int length) {
    ContractionSession s;
    for (int i = 0; i < n; ++i) s.contractions.push_back({first + std::int64_t(i) * gap, length});
    return s;
}

TEST(Contractions, StoredTextReadsBackSkippingMalformedContractionsAndEmptySessions) {
    using S = std::vector<ContractionSession>;
    const struct {
        const char* text;
        S expected;
    } cases[] = {
        {"", {}},
        {"100/55,400/62;", {{{{100, 55}, {400, 62}}}}},
        {"100/55;9000/48,9300/;", {{{{100, 55}}}, {{{9000, 48}, {9300, -1}}}}},
        // Running anywhere but at the very end: skipped.
        {"100/,400/62;", {{{{400, 62}}}}},
        {"100/55,400/,700/60;", {{{{100, 55}, {700, 60}}}}},
        // Not a contraction: skipped; a session left empty: dropped.
        {"x/55,100/-3,100,/5,100/5s;200/20;", {{{{200, 20}}}}},
        {";;;", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseContractionSessions(c.text), c.expected) << c.text;
    S sessions{{{{100, 55}, {400, 62}}}, {{{9000, 48}, {9300, -1}}}};
    EXPECT_EQ(formatContractionSessions(sessions), "100/55,400/62;9000/48,9300/;");
    EXPECT_EQ(parseContractionSessions(formatContractionSessions(sessions)), sessions);
}

TEST(Contractions, TheOneButtonStartsAndStopsAndALongPauseOpensANewSession) {
    std::vector<ContractionSession> s;
    toggleContraction(s, T);
    EXPECT_TRUE(contractionRunning(s));
    toggleContraction(s, T + 50);
    EXPECT_FALSE(contractionRunning(s));
    toggleContraction(s, T + 300);
    toggleContraction(s, T + 360);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].contractions, (std::vector<Contraction>{{T, 50}, {T + 300, 60}}));
    EXPECT_EQ(secondsSincePrevious(s[0], 0), -1);
    EXPECT_EQ(secondsSincePrevious(s[0], 1), 300);

    // Two hours after the last one ended is still the same session; a
    // second more opens a new one.
    toggleContraction(s, T + 360 + kSessionBreakSeconds);
    toggleContraction(s, T + 360 + kSessionBreakSeconds + 40);
    EXPECT_EQ(s.size(), 1u);
    toggleContraction(s, T + 400 + 2 * kSessionBreakSeconds + 1);
    EXPECT_EQ(s.size(), 2u);
    // A stop before the start (the clock was set back) gives a length of 0.
    toggleContraction(s, T);
    EXPECT_EQ(s.back().contractions.back().seconds, 0);
}

TEST(Contractions, TheOldestSessionsGoBeyondTheBound) {
    std::vector<ContractionSession> s;
    for (std::size_t i = 0; i < kMaxContractionSessions + 3; ++i) {
        std::int64_t at = T + std::int64_t(i) * 3 * kSessionBreakSeconds;
        toggleContraction(s, at);
        toggleContraction(s, at + 60);
    }
    ASSERT_EQ(s.size(), kMaxContractionSessions);
    EXPECT_EQ(s.front().contractions.front().start, T + 3 * 3 * kSessionBreakSeconds);
}

TEST(Contractions, TheHourSummaryAveragesFinishedContractionsThatStartedInTheLastHour) {
    const struct {
        const char* what;
        ContractionSession session;
        std::int64_t now;
        HourSummary expected;
    } cases[] = {
        {"none", {}, T, {0, 0, 0, 0}},
        {"one", regular(T, 1, 0, 50), T + 100, {1, 50, 0, 0}},
        {"three, 5 minutes apart", regular(T, 3, 300, 60), T + 700, {3, 60, 2, 300}},
        // The first started over an hour ago: left out, but it still gives
        // the second its gap.
        {"one too old", regular(T, 3, 1800, 40), T + 3601, {2, 40, 2, 1800}},
        {"running one left out", {{{T, 60}, {T + 240, 80}, {T + 500, -1}}}, T + 520, {2, 70, 1, 240}},
        {"lengths averaged down", {{{T, 61}, {T + 300, 30}}}, T + 400, {2, 45, 1, 300}},
    };
    for (const auto& c : cases) {
        HourSummary h = lastHourSummary(c.session, c.now);
        EXPECT_EQ(h.count, c.expected.count) << c.what;
        EXPECT_EQ(h.averageSeconds, c.expected.averageSeconds) << c.what;
        EXPECT_EQ(h.gaps, c.expected.gaps) << c.what;
        EXPECT_EQ(h.averageGapSeconds, c.expected.averageGapSeconds) << c.what;
    }
}

TEST(Contractions, TheFiveOneOneNoticeNeedsAnHourOfRegularMinuteLongContractionsStillComing) {
    // Thirteen contractions five minutes apart cover an hour.
    const std::int64_t hourLater = T + 12 * 300 + 60;
    const struct {
        const char* what;
        ContractionSession session;
        std::int64_t now;
        bool notice;
    } cases[] = {
        {"an hour, 5 apart, a minute long", regular(T, 13, 300, 60), hourLater, true},
        {"closer than 5 minutes counts too", regular(T, 20, 200, 60), T + 19 * 200 + 60, true},
        {"six minutes apart is still about five", regular(T, 11, 360, 60), T + 10 * 360 + 60, true},
        {"seven minutes apart is not", regular(T, 10, 420, 60), T + 9 * 420 + 60, false},
        {"45 seconds long is about a minute", regular(T, 13, 300, 45), hourLater, true},
        {"40 seconds long is not", regular(T, 13, 300, 40), hourLater, false},
        {"only forty minutes of timing", regular(T, 9, 300, 60), T + 8 * 300 + 60, false},
        {"stopped coming ten minutes ago", regular(T, 13, 300, 60), hourLater + 600, false},
        {"empty", {}, T, false},
    };
    for (const auto& c : cases) EXPECT_EQ(fiveOneOne(c.session, c.now), c.notice) << c.what;

    // One long pause inside the hour breaks the rule.
    ContractionSession broken = regular(T, 13, 300, 60);
    for (std::size_t i = 6; i < broken.contractions.size(); ++i) broken.contractions[i].start += 240;
    EXPECT_FALSE(fiveOneOne(broken, hourLater + 240));
    // One short contraction inside the hour breaks it too.
    ContractionSession shortOne = regular(T, 13, 300, 60);
    shortOne.contractions[5].seconds = 20;
    EXPECT_FALSE(fiveOneOne(shortOne, hourLater));
}

class ContractionStore : public InMemoryStoreTest {};

TEST_F(ContractionStore, SessionsAreKeptUnderTheirKeyWithARunningOne) {
    std::vector<ContractionSession> s;
    toggleContraction(s, 100);
    toggleContraction(s, 155);
    toggleContraction(s, 400);
    EXPECT_TRUE(saveContractionSessions(store(), s));
    EXPECT_EQ(store().getString(keys::kContractionSessions, ""), "100/55,400/;");
    EXPECT_EQ(loadContractionSessions(store()), s);
}

}  // namespace
}  // namespace nm
