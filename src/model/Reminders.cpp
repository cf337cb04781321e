#include "model/Reminders.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "model/Pieces.h"
#include "model/TextRules.h"

namespace nm {
namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "HH:MM" at the start of `s`, with the characters it took; none unless
// both numbers are there and in range.
std::optional<std::pair<int, int>> readTime(std::string_view s, std::size_t* taken) {
    int hour = -1, minute = -1, n = 0;
    std::string text(s.substr(0, 16));
    if (std::sscanf(text.c_str(), "%2d:%2d%n", &hour, &minute, &n) != 2) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    if (taken) *taken = std::size_t(n);
    return std::make_pair(hour, minute);
}

// Local wall-clock time on a date; mktime works out summer time (-1).
std::time_t localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

bool earlier(const Appointment& a, const Appointment& b) {
    auto key = [](const Appointment& x) { return std::make_tuple(x.year, x.month, x.day, x.hour, x.minute); };
    return key(a) < key(b);
}

}  // namespace

bool isValidAppointment(const Appointment& a) {
    return a.year >= 1902 && a.year <= 2037 && a.month >= 1 && a.month <= 12 && a.day >= 1 &&
           a.day <= daysIn(a.month, a.year) && a.hour >= 0 && a.hour <= 23 && a.minute >= 0 && a.minute <= 59;
}

std::string cleanTitle(std::string_view title) {
    std::string text = getValidChar(title);
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return std::string(trimmed(limitedStr(trimmed(text), kMaxTitleBytes)));
}

std::vector<Appointment> readAppointments(std::string_view text) {
    std::vector<Appointment> list;
    forEachPiece(text, '\n', [&](std::string_view line) {
        line = trimmed(line);
        Appointment a;
        int n = 0;
        std::string head(line.substr(0, 16));
        if (std::sscanf(head.c_str(), "%4d-%2d-%2d%n", &a.year, &a.month, &a.day, &n) != 3) return true;
        std::string_view rest = trimmed(line.substr(std::size_t(n)));
        std::size_t taken = 0;
        auto time = readTime(rest, &taken);
        if (!time) return true;
        a.hour = time->first;
        a.minute = time->second;
        a.title = cleanTitle(rest.substr(taken));
        if (isValidAppointment(a) && int(list.size()) < kMaxAppointments) list.push_back(std::move(a));
        return true;
    });
    std::stable_sort(list.begin(), list.end(), earlier);
    return list;
}

std::string writeAppointments(std::vector<Appointment> list) {
    std::stable_sort(list.begin(), list.end(), earlier);
    std::string out;
    int written = 0;
    for (const Appointment& a : list) {
        if (!isValidAppointment(a) || written == kMaxAppointments) continue;
        char head[32];
        std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d ", a.year, a.month, a.day, a.hour, a.minute);
        out += head;
        out += cleanTitle(a.title);
        out += '\n';
        ++written;
    }
    return out;
}

TabletReminder readTabletReminder(std::string_view text) {
    TabletReminder r;
    r.hour = kDefaultTabletHour;
    text = trimmed(text);
    bool on = true;
    if (text.substr(0, 3) == "off") {
        on = false;
        text = trimmed(text.substr(3));
    } else if (text.substr(0, 2) == "on") {
        text = trimmed(text.substr(2));
    }
    std::size_t taken = 0;
    auto time = readTime(text, &taken);
    if (!time || !trimmed(text.substr(taken)).empty()) return r;
    r.on = on;
    r.hour = time->first;
    r.minute = time->second;
    return r;
}

std::string writeTabletReminder(const TabletReminder& reminder) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d:%02d", reminder.on ? "on" : "off", reminder.hour, reminder.minute);
    return text;
}

std::time_t dueInstant(const Appointment& a) { return localTime(a.year, a.month, a.day, a.hour, a.minute); }

std::optional<std::time_t> nextTabletDue(std::time_t now, const TabletReminder& tablet) {
    if (!tablet.on) return std::nullopt;
    std::tm today{};
    localtime_r(&now, &today);
    // Day by day on the calendar, never by adding 86400: across a change of
    // summer time the next 08:00 is 23 or 25 hours away.
    for (int step = 0; step < 3; ++step) {
        std::time_t at = localTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday + step, tablet.hour,
                                   tablet.minute);
        if (at >= now) return at;
    }
    return std::nullopt;
}

// The last instant at or before `upTo` that the tablet reminder was due.
std::optional<std::time_t> lastTabletDue(std::time_t upTo, const TabletReminder& tablet) {
    if (!tablet.on) return std::nullopt;
    std::tm day{};
    localtime_r(&upTo, &day);
    for (int step = 0; step < 3; ++step) {
        std::time_t at = localTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday - step, tablet.hour, tablet.minute);
        if (at <= upTo) return at;
    }
    return std::nullopt;
}

std::vector<DueReminder> dueBetween(std::time_t after, std::time_t upTo, const std::vector<Appointment>& list,
                                    const TabletReminder& tablet) {
    std::vector<DueReminder> due;
    if (upTo <= after) return due;
    for (const Appointment& a : list) {
        std::time_t at = dueInstant(a);
        if (at > after && at <= upTo) due.push_back({at, false, &a});
    }
    // A long span (the app was closed for days) gives one tablet reminder,
    // the latest: a pile of missed ones would only be noise.
    std::optional<std::time_t> latest = lastTabletDue(upTo, tablet);
    if (latest && *latest <= after) latest.reset();
    if (latest) due.push_back({*latest, true, nullptr});
    std::stable_sort(due.begin(), due.end());
    return due;
}

std::optional<DueReminder> nextReminder(std::time_t now, const std::vector<Appointment>& list,
                                        const TabletReminder& tablet) {
    std::optional<DueReminder> next;
    for (const Appointment& a : list) {
        std::time_t at = dueInstant(a);
        if (at >= now && (!next || at < next->at)) next = DueReminder{at, false, &a};
    }
    if (auto at = nextTabletDue(now, tablet); at && (!next || *at < next->at)) next = DueReminder{*at, true, nullptr};
    return next;
}

bool hasAppointmentOn(const std::vector<Appointment>& list, int day, int month, int year) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Appointment& a) { return a.day == day && a.month == month && a.year == year; });
}

}  // namespace nm
