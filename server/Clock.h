#pragma once
// The service's sense of time: whole seconds since the epoch. Production uses
// the system clock; tests hand in a manual one and move it themselves.
#include <atomic>
#include <cstdint>

namespace nm::service {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start = 1'700'000'000) : m_now(start) {}
    std::int64_t now() const override { return m_now.load(); }
    void advance(std::int64_t seconds) { m_now += seconds; }

private:
    std::atomic<std::int64_t> m_now;
};

}  // namespace nm::service
