#include "model/KickSessions.h"

#include <cstdio>
#include <ctime>

#include "base/WholeNumber.h"
#include "model/DayKey.h"
#include "model/Pieces.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {

std::vector<KickSession> parseKickSessions(std::string_view text) {
    std::vector<KickSession> sessions;
    for (const std::string& entry : splitPieces(text, ';')) {
        std::vector<std::string> f = splitPieces(entry, ',');
        if (f.size() != 5) continue;
        KickSession s;
        s.day = f[0];
        int less = 0;
        if (!isDayKey(s.day) || !readWholeNumber(f[1], s.start) || !readWholeNumber(f[2], s.seconds) ||
            !readWholeNumber(f[3], s.count) || !readWholeNumber(f[4], less))
            continue;
        if (s.start < 0 || s.seconds < 0 || s.count < 0 || (less != 0 && less != 1)) continue;
        s.lessThanUsual = less == 1;
        sessions.push_back(std::move(s));
    }
    return sessions;
}

std::string formatKickSessions(const std::vector<KickSession>& sessions) {
    std::string text;
    for (const KickSession& s : sessions) {
        text += s.day + ',' + std::to_string(s.start) + ',' + std::to_string(s.seconds) + ',' +
                std::to_string(s.count) + ',' + (s.lessThanUsual ? "1" : "0") + ';';
    }
    return text;
}

std::vector<KickSession> withKickSession(std::vector<KickSession> sessions, KickSession added, std::size_t cap) {
    sessions.push_back(std::move(added));
    if (sessions.size() > cap) sessions.erase(sessions.begin(), sessions.end() - std::ptrdiff_t(cap));
    return sessions;
}

std::vector<KickSession> lastKickSessions(const std::vector<KickSession>& sessions, std::size_t n) {
    std::vector<KickSession> last;
    for (auto it = sessions.rbegin(); it != sessions.rend() && last.size() < n; ++it) last.push_back(*it);
    return last;
}

int KickCounter::elapsed(std::int64_t now) const {
    if (!m_running || now < m_start) return 0;
    return int(std::min<std::int64_t>(now - m_start, INT32_MAX));
}

void KickCounter::start(std::int64_t now) {
    m_running = true;
    m_start = now;
    m_count = 0;
}

void KickCounter::tap() {
    if (m_running) ++m_count;
}

KickSession KickCounter::stop(std::int64_t now, bool lessThanUsual) {
    KickSession s;
    std::time_t start = std::time_t(m_start);
    std::tm local{};
    localtime_r(&start, &local);
    s.day = dayKeyOf(local);
    s.start = m_start;
    s.seconds = elapsed(now);
    s.count = m_count;
    s.lessThanUsual = lessThanUsual;
    m_running = false;
    m_count = 0;
    return s;
}

std::vector<KickSession> loadKickSessions(const KeyValueStore& store) {
    return parseKickSessions(store.getString(keys::kKickSessions, ""));
}

Status saveKickSession(KeyValueStore& store, const KickSession& session) {
    return store.setString(keys::kKickSessions, formatKickSessions(withKickSession(loadKickSessions(store), session)));
}

Status markLastKickSession(KeyValueStore& store, bool lessThanUsual) {
    std::vector<KickSession> sessions = loadKickSessions(store);
    if (sessions.empty()) return {};
    sessions.back().lessThanUsual = lessThanUsual;
    return store.setString(keys::kKickSessions, formatKickSessions(sessions));
}

std::string clockText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace nm
