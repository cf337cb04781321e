#pragma once
// DayFormat: the one owner of the two value formats of the day records, for
// the app's store, the service conversation and the service's own checks.
//
// - A day value is eight fields, each closed by '|':
//   "true|cramps||36.60|||||". By position the fields are DayField.
// - The index lists day keys (DayKey.h), each closed by ',':
//   "5-3-2016,6-3-2016,".
// - A number field (temperature, weight) is "" or what "%.2f" prints; readers
//   accept an optional '-', digits and an optional '.' with digits.
//
// What fits a field is the same here for the note box, the store and the
// service: at most kMaxFieldCharacters characters, which is never more than
// kMaxFieldBytes bytes of UTF-8.
//
//   if (!isDayValue(reply)) ... refuse it ...
//   std::string value = dayValueOf(fields);        // eight '|'-closed fields
//   std::vector<std::string> keys = sendableDayKeys(settings::listNote(store));
//
// Pure functions; any thread.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nm {

inline constexpr std::size_t kDayValueFields = 8;
// The longest text a note field holds: what the note box takes.
inline constexpr std::size_t kMaxFieldCharacters = 2000;
// A UTF-8 character is at most four bytes, so a field that the box accepted
// always fits this; the service refuses a field beyond it.
inline constexpr std::size_t kMaxFieldBytes = 4 * kMaxFieldCharacters;
// A number field is short: "%.2f" of a float takes at most 48 characters.
inline constexpr std::size_t kMaxNumberFieldBytes = 48;
// The most days an index may list (one a day for more than fifty years).
inline constexpr std::size_t kMaxIndexDays = 20'000;

// --- Day values ------------------------------------------------------------

// The eight fields joined, each closed by '|'; missing fields are "", extra
// fields are dropped.
std::string dayValueOf(const std::vector<std::string>& fields);
std::string dayValueOf(const std::array<std::string_view, kDayValueFields>& fields);
// The pieces of a stored value split on '|' (as many as it has, so a short
// or long value can be told from a whole one).
std::vector<std::string> dayFieldsOf(std::string_view value);
// The first eight pieces of a stored value, "" for those it lacks; the views
// point into `value`.
std::array<std::string_view, kDayValueFields> dayFieldViewsOf(std::string_view value);

// Whether `text` may stand in field `index` (0-7): field 0 "true", "false"
// or ""; fields 3 and 4 "" or a number; field 7 "" or "0" to "4"; the free
// texts valid UTF-8 that fits. A field never holds '|'.
bool isDayFieldText(std::size_t index, std::string_view text);
// Each field valid, and no more than eight of them.
bool areDayFields(const std::vector<std::string>& fields);
// Exactly eight valid fields, each closed by '|', nothing after the last.
bool isDayValue(std::string_view value);

// The text as a field may hold it: every '|' dropped, so that it can never
// shift the fields after it.
std::string dayFieldTextOf(std::string_view text);

// Whether a free text fits a field: at most kMaxFieldCharacters characters
// and kMaxFieldBytes bytes.
bool fitsDayField(std::string_view text);

// --- Numbers ---------------------------------------------------------------

// The number grammar of fields 3 and 4: "-"? digits ("." digits)?, short.
bool isNumberFieldText(std::string_view text);
// A number as the fields store it: "%.2f", always with '.'.
std::string numberFieldText(double value);

// A number the user typed into the temperature or weight box: blanks around
// it are ignored, the decimals may follow '.' or ','; nothing else may be in
// the box. The value when it lies within [least, most], else nothing.
std::optional<double> readTypedNumber(std::string_view typed, double least, double most);

// --- The index -------------------------------------------------------------

// The entries of an index exactly as written: every entry a day key closed
// by ',', at most `most` of them (repeats allowed, and kept). Nothing when
// any entry is not a day key, the last one lacks its ',', or there are too
// many.
std::optional<std::vector<std::string>> strictIndexKeys(std::string_view index,
                                                        std::size_t most = kMaxIndexDays);
// The distinct entries of an index that are day keys, in first-seen order:
// the only keys whose values a backup may send, whatever else the index
// holds (an index restored from outside could list "appPass").
std::vector<std::string> sendableDayKeys(std::string_view index);
// The index text of `keys`: each key closed by ','.
std::string indexTextOf(const std::vector<std::string>& keys);

}  // namespace nm
