#include <chrono>

#include "Clock.h"
#include "store/Store.h"

namespace nm::service {

namespace {

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::int64_t SystemClock::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::elapsedMilliseconds() const { return steadyMilliseconds(); }

DatabaseClock::DatabaseClock(Store& store, std::int64_t resyncSeconds)
    : m_store(store), m_resyncMilliseconds(resyncSeconds * 1000) {
    now();  // the first reading, so a database that does not answer is seen at start
}

std::int64_t DatabaseClock::elapsedMilliseconds() const { return steadyMilliseconds(); }

std::int64_t DatabaseClock::now() const {
    std::lock_guard lock(m_mutex);
    std::int64_t elapsed = steadyMilliseconds();
    if (m_syncedElapsed < 0 || elapsed - m_syncedElapsed >= m_resyncMilliseconds) {
        try {
            m_syncedAt = m_store.databaseNow();
            m_syncedElapsed = elapsed;
        } catch (const std::exception&) {
            // Unreachable for now: carry the last reading forward (the
            // request that needs the database fails on its own).
            if (m_syncedElapsed < 0) throw;
        }
    }
    std::int64_t time = m_syncedAt + (elapsed - m_syncedElapsed) / 1000;
    m_latest = std::max(m_latest, time);
    return m_latest;
}

}  // namespace nm::service
