#pragma once
// The day key: the name under which one calendar day's record is stored and
// listed in the index, "%d-%d-%d" with the day of the month, the month 1-12
// and the full year, without leading zeros: 5 March 2016 is "5-3-2016", and
// "05-03-2016" is another key that is never written.
//
// Pure functions; any thread.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace nm {

struct DayKeyNumbers {
    int day = 0;
    int month = 0;  // 1-12 for a key we wrote
    int year = 0;   // full year
};

// "%d-%d-%d" of the three numbers, as given (no normalisation).
std::string dayKeyOf(int day, int month, int year);
// The key of a broken-down local date: tm_mday, tm_mon + 1, tm_year + 1900.
// The date is taken as it is; normalise it (mktime) first if it may be out of
// range.
std::string dayKeyOf(const std::tm& date);

// The numbers back from a key the way every reader of the index reads them:
// split at '-', each piece read as a leading integer (as the C library's atoi
// reads, but saturating instead of overflowing); a missing piece reads 0.
// `pieces` tells how many pieces the key had, so that a junk entry without
// a month can be told from a month 0.
struct DayKeyReading {
    DayKeyNumbers numbers;
    int pieces = 0;
};
DayKeyReading readDayKey(std::string_view key);

// The numbers of a key exactly as dayKeyOf writes it (day 1-31 valid for its
// month, month 1-12, year 1-9999, no leading zeros or signs), or nothing.
// Guards code that would act on keys taken from outside, e.g. a restored index.
std::optional<DayKeyNumbers> tryParseDayKey(std::string_view key);
inline bool isDayKey(std::string_view key) { return tryParseDayKey(key).has_value(); }

// The leading integer of a text, as atoi reads it: leading white space, an
// optional sign, digits; anything else ends it; no digits reads 0. Saturates
// at the int range.
int readLeadingInt(std::string_view text);

}  // namespace nm
