#pragma once
// Clock: where screens read "now". The system clock unless fixed; tests and
// scripted runs fix it to a chosen instant so that every date a screen shows
// or stores is known. One lives in the application context.
//
//   std::tm today = ctx.clock().localNow();   // broken-down local time
//   ctx.clock().setFixed(instant);            // tests: now is `instant` ...
//   ctx.clock().useSystem();                  // ... until put back
//   ctx.clock().follow(start, [&] { return driver.now(); });  // scripted runs
//
// Threading: UI thread only.
#include <ctime>
#include <functional>
#include <optional>

namespace nm {

class Clock {
public:
    // Seconds since the epoch.
    std::time_t now() const;
    // now() as the C library's broken-down local time.
    std::tm localNow() const;

    void setFixed(std::time_t instant) {
        m_fixed = instant;
        m_elapsed = nullptr;
    }
    // Now is `start` plus the whole seconds `elapsed` reports: a scripted run
    // ties the clock to its manual clock, so that a "wait 60" is a minute for
    // the timers too.
    void follow(std::time_t start, std::function<double()> elapsed) {
        m_fixed = start;
        m_elapsed = std::move(elapsed);
    }
    void useSystem() {
        m_fixed.reset();
        m_elapsed = nullptr;
    }

private:
    std::optional<std::time_t> m_fixed;
    std::function<double()> m_elapsed;
};

}  // namespace nm
