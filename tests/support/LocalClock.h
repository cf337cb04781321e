#pragma once
// A local wall-clock time as seconds, in the zone the test runs under;
// mktime works out summer time itself (tm_isdst = -1), so an hour that a
// spring change skips comes out as the hour after it.
#include <ctime>

namespace nm::testing {

inline std::time_t at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace nm::testing
