#pragma once
// Clock: where screens read "now". The real clock by default; tests fix it
// to a chosen instant so that every date a screen shows or stores is known.
//
//   std::tm today = nm::Clock::localNow();   // broken-down local time
//   nm::Clock::setFixed(instant);            // tests: now is `instant` ...
//   nm::Clock::useSystem();                  // ... until put back
//
// Threading: UI thread only.
#include <ctime>

namespace nm {

class Clock {
public:
    // Seconds since the epoch.
    static std::time_t now();
    // now() as the C library's broken-down local time.
    static std::tm localNow();

    static void setFixed(std::time_t instant);
    static void useSystem();
};

}  // namespace nm
