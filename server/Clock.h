#pragma once
// The service's sense of time. now(): whole seconds since the epoch, for
// what is stored and shared (session and data id expiry, rate windows,
// chat times). elapsedMilliseconds(): a clock that never steps, for what
// one process measures for itself (how old its cached chat list is).
// Production takes now() from the database (DatabaseClock), so that every
// instance on one database agrees and a step of a machine's clock changes
// no window or expiry; tests hand in a manual clock and move it themselves.
//
// Threading: any thread.
#include <atomic>
#include <algorithm>
#include <cstdint>
#include <mutex>

namespace nm::service {

class Store;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
    virtual std::int64_t elapsedMilliseconds() const = 0;
};

// The machine's own clock: for the tools and the app's tests.
class SystemClock final : public Clock {
public:
    std::int64_t now() const override;
    std::int64_t elapsedMilliseconds() const override;
};

// The database's clock, read again every `resyncSeconds` and carried
// forward in between by the machine's steady clock; never goes back.
class DatabaseClock final : public Clock {
public:
    explicit DatabaseClock(Store& store, std::int64_t resyncSeconds = 30);
    std::int64_t now() const override;
    std::int64_t elapsedMilliseconds() const override;

private:
    Store& m_store;
    std::int64_t m_resyncMilliseconds;
    mutable std::mutex m_mutex;
    mutable std::int64_t m_syncedAt = 0;        // the database's seconds at the last reading
    mutable std::int64_t m_syncedElapsed = -1;  // elapsedMilliseconds() then; -1: never read
    mutable std::int64_t m_latest = 0;          // the latest time handed out
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start = 1'700'000'000) : m_now(start) {}
    std::int64_t now() const override { return m_now.load(); }
    std::int64_t elapsedMilliseconds() const override { return (m_now.load() - m_start) * 1000; }
    void advance(std::int64_t seconds) { m_now += seconds; }

private:
    std::atomic<std::int64_t> m_now;
    std::int64_t m_start = m_now.load();
};

}  // namespace nm::service
