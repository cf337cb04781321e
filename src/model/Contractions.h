#pragma once
// Contractions: the contraction timer's sessions, the rules it shows (the
// lengths, the time between contractions, the averages of the last hour and
// the 5-1-1 notice) and the one reader and writer of their stored form.
//
// One big button starts a contraction and stops it. A contraction that
// starts more than kSessionBreakSeconds after the previous one ended opens a
// new session; so a session is one stretch of timing, e.g. one evening.
//
// Stored under "contractionSessions" as one text, oldest session first, each
// session followed by ';', its contractions separated by ',', each
// contraction START/SECONDS (seconds since the epoch / its length):
//
//   "1457168400/55,1457168700/62;1457254800/48,1457255100/;"
//
// Only the very last contraction of the last session may lack its length: it
// is still running (the timer was left while she timed one). At most
// kMaxContractionSessions sessions of kMaxContractionsPerSession are kept,
// the oldest dropped first.
//
// Readers are tolerant (the text may come back from a backup of another
// version): a contraction that does not read as above, a running one
// anywhere but at the very end, is skipped; a session left with no
// contraction is dropped.
//
// Every rule takes "now" (seconds since the epoch) so that tests fix it.
//
//   auto sessions = loadContractionSessions(store);
//   toggleContraction(sessions, now);          // start, or stop the running one
//   saveContractionSessions(store, sessions);
//   HourSummary hour = lastHourSummary(sessions.back(), now);
//   if (fiveOneOne(sessions.back(), now)) ... show the notice ...
//
// Pure functions but the two that take the store; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace nm {

class KeyValueStore;

inline constexpr int kSessionBreakSeconds = 2 * 3600;
inline constexpr std::size_t kMaxContractionSessions = 50;
inline constexpr std::size_t kMaxContractionsPerSession = 500;

// The 5-1-1 rule: for an hour, contractions about five minutes apart (start
// to start) that each last about a minute. "About" is the tolerance below:
// at most kRuleGapSeconds apart and at least kRuleLengthSeconds long.
inline constexpr int kRuleHourSeconds = 3600;
inline constexpr int kRuleGapSeconds = 6 * 60;
inline constexpr int kRuleLengthSeconds = 45;

struct Contraction {
    std::int64_t start = 0;  // seconds since the epoch
    int seconds = -1;        // its length; -1 while it runs
    bool isRunning() const { return seconds < 0; }
    bool operator==(const Contraction&) const = default;
};

struct ContractionSession {
    std::vector<Contraction> contractions;  // in the order they started; never empty when stored
    bool operator==(const ContractionSession&) const = default;
};

std::vector<ContractionSession> parseContractionSessions(std::string_view text);
std::string formatContractionSessions(const std::vector<ContractionSession>& sessions);

// True when the last contraction of the last session is running.
bool contractionRunning(const std::vector<ContractionSession>& sessions);
// Stops the running contraction at `now` (a stop before its start gives a
// length of 0), or starts one at `now`: in the last session, or in a new one
// when there is none or its last contraction ended more than
// kSessionBreakSeconds ago. Keeps the bounds above.
void toggleContraction(std::vector<ContractionSession>& sessions, std::int64_t now);

// Seconds from the start of the contraction before `index` to the start of
// the one at `index`; -1 for the first of a session.
int secondsSincePrevious(const ContractionSession& session, std::size_t index);

// The finished contractions that started in the hour before `now`.
struct HourSummary {
    int count = 0;
    int averageSeconds = 0;  // of their lengths (0 when count is 0)
    int gaps = 0;            // how many of them have a previous one in the session
    int averageGapSeconds = 0;
};
HourSummary lastHourSummary(const ContractionSession& session, std::int64_t now);

// The 5-1-1 notice at `now`: the finished contractions that started in the
// last kRuleHourSeconds cover that hour (the first of them started within
// kRuleGapSeconds of its beginning), each lasted at least kRuleLengthSeconds,
// each started at most kRuleGapSeconds after the one before it, and they are
// still coming (the latest start, a running one included, is at most
// kRuleGapSeconds ago).
bool fiveOneOne(const ContractionSession& session, std::int64_t now);

std::vector<ContractionSession> loadContractionSessions(const KeyValueStore& store);
Status saveContractionSessions(KeyValueStore& store, const std::vector<ContractionSession>& sessions);

}  // namespace nm
