/*
 * Builds date and countdown lines from translated words. The two date functions turn the numbers
 * in a std::tm into FastCode's English keys, look those up, then print weekday, day and month in
 * the order the caller asks for. The countdown instead fills patterns taken from the language:
 * each count goes through countKey and filled, and the joined counts are filled into an outer
 * pattern.
 */
#include "context/DateText.h"

#include <cstdio>

#include "context/FastCode.h"
#include "context/LocalizedString.h"

namespace nm {

std::string longDateText(AppContext& ctx, const std::tm& date, bool dayBeforeMonth) {
    // Copied at once: a lookup may refill the text cache.
    std::string weekday = LocalizedString(ctx, FastCode::GetDayofWeek(date.tm_wday, false, true));
    // tm_mon counts from 0 and GetMonthOfYear from 1, so 2 is passed as 3 and gives "March".
    std::string month = LocalizedString(ctx, FastCode::GetMonthOfYear(date.tm_mon + 1));
    int day = date.tm_mday, year = date.tm_year + 1900;
    char text[256];
    if (dayBeforeMonth)
        std::snprintf(text, sizeof text, "%s, %d %s, %d", weekday.c_str(), day, month.c_str(), year);
    else
        std::snprintf(text, sizeof text, "%s, %s %d, %d", weekday.c_str(), month.c_str(), day, year);
    return text;
}

namespace {

// The text of `key` with its first `mark` replaced by `value`. The pattern
// comes from a language file, so it is never handed to printf.
std::string filled(AppContext& ctx, const char* key, const char* mark, const std::string& value) {
    // A pattern without the mark comes back unchanged, so a text for exactly one may leave the
    // number out.
    std::string text = LocalizedString(ctx, std::string(key));
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, std::char_traits<char>::length(mark), value);
    return text;
}

std::string countText(AppContext& ctx, long long n, const char* one, const char* many) {
    return filled(ctx, countKey(n, one, many), "%d", std::to_string(n));
}

}  // namespace

const char* countKey(long long n, const char* one, const char* many) { return n == 1 ? one : many; }

std::string countdownText(AppContext& ctx, const TimeLeft& left) {
    // With 2 months, 1 day and 0 hours left, the keys are cdMonths, cdDay and cdHours.
    std::string parts = countText(ctx, left.months, "cdMonth", "cdMonths") + "  " +
                        countText(ctx, left.days, "cdDay", "cdDays") + "  " + countText(ctx, left.hours, "cdHour", "cdHours");
    return filled(ctx, "cdLeft", "%s", parts);
}

std::string shortDateText(AppContext& ctx, const std::tm& date, bool dayBeforeMonth) {
    std::string weekday = LocalizedString(ctx, FastCode::GetDayofWeek(date.tm_wday, false, false));
    std::string month = LocalizedString(ctx, FastCode::GetMonthOfYear(date.tm_mon + 1));
    char text[256];
    if (dayBeforeMonth)
        std::snprintf(text, sizeof text, "%s, %d %s", weekday.c_str(), date.tm_mday, month.c_str());
    else
        std::snprintf(text, sizeof text, "%s, %s %d", weekday.c_str(), month.c_str(), date.tm_mday);
    return text;
}

}  // namespace nm
