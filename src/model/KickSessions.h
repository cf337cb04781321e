#pragma once
// KickSessions: the baby's movements counted in sessions, and the one reader
// and writer of their stored form.
//
// A session runs from "start" to "stop" on the kick counter; every tap in
// between is one movement. The store keeps the sessions under "kickSessions"
// as one text, oldest first, each entry followed by ';':
//
//   DAYKEY,START,SECONDS,COUNT,LESS;
//   "5-3-2016,1457168400,754,10,0;5-3-2016,1457190000,1800,4,1;"
//
// DAYKEY is the local day the session began on (DayKey.h), START its start
// in seconds since the epoch, SECONDS the time it took, COUNT the movements
// counted, LESS 1 when she marked that the baby moved less than usual
// (0 otherwise). At most kMaxKickSessions are kept; the oldest go first.
//
// Readers are tolerant: the text may have come back from a backup made by
// another version, so an entry that does not read exactly as above (a field
// missing or not a number, a negative time or count, a bad day key) is
// skipped and the others are kept.
//
//   auto sessions = loadKickSessions(store);
//   KickCounter counter; counter.start(now); counter.tap(); ...
//   saveKickSession(store, counter.stop(now, lessThanUsual));
//
// Pure functions but the two that take the store; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace nm {

class KeyValueStore;

inline constexpr std::size_t kMaxKickSessions = 200;

struct KickSession {
    std::string day;           // the day key of the start
    std::int64_t start = 0;    // seconds since the epoch
    int seconds = 0;           // how long the session ran
    int count = 0;             // movements counted
    bool lessThanUsual = false;
    bool operator==(const KickSession&) const = default;
};

// The entries that read well, in stored order.
std::vector<KickSession> parseKickSessions(std::string_view text);
std::string formatKickSessions(const std::vector<KickSession>& sessions);
// `sessions` with `added` at the end, the oldest dropped beyond `cap`.
std::vector<KickSession> withKickSession(std::vector<KickSession> sessions, KickSession added,
                                         std::size_t cap = kMaxKickSessions);
// The newest `n` sessions, newest first.
std::vector<KickSession> lastKickSessions(const std::vector<KickSession>& sessions, std::size_t n);

// One session on the counter. Times are seconds since the epoch; a stop
// before the start (the clock was set back) counts as taking no time.
class KickCounter {
public:
    bool isRunning() const { return m_running; }
    int count() const { return m_count; }
    std::int64_t startedAt() const { return m_start; }
    // Seconds since the start at `now` (0 while not running).
    int elapsed(std::int64_t now) const;

    void start(std::int64_t now);
    // One movement; ignored while not running.
    void tap();
    // Ends the session and gives it, dated by the local day of its start.
    KickSession stop(std::int64_t now, bool lessThanUsual);

private:
    bool m_running = false;
    std::int64_t m_start = 0;
    int m_count = 0;
};

std::vector<KickSession> loadKickSessions(const KeyValueStore& store);
Status saveKickSession(KeyValueStore& store, const KickSession& session);
// Marks (or unmarks) the newest kept session as "less than usual"; nothing
// when none is kept.
Status markLastKickSession(KeyValueStore& store, bool lessThanUsual);

// "m:ss" (or "h:mm:ss" from an hour on) of a number of seconds; negative
// reads as 0.
std::string clockText(int seconds);

}  // namespace nm
