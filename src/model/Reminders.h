#pragma once
// Reminders: the user's appointments (a date, a time of day and a short
// title) and one daily tablet reminder (a time of day, on or off), their
// stored texts and the rules for when each one is due.
//
// Stored texts (store keys "appointments" and "tabletReminder"):
//
//   "appointments": one appointment per line, lines ended by '\n':
//       YYYY-MM-DD HH:MM title
//   e.g. "2027-01-12 09:30 Midwife, 2nd visit\n". The title is the rest of
//   the line (UTF-8, no line breaks, at most kMaxTitleBytes bytes). Written
//   sorted by date and time.
//
//   "tabletReminder": "on HH:MM" or "off HH:MM" (the time is kept while the
//   reminder is off, so that switching it on again brings it back).
//
// Reading is tolerant: a line that does not hold a valid date and time is
// skipped (the others are kept), blanks around fields are allowed, '\r' is
// ignored, a title is cleaned of ill-formed UTF-8 and cut at a character
// boundary; a tablet text that is only "HH:MM" reads as on, anything else
// unreadable as off at kDefaultTabletHour:00.
//
// Due times are local wall-clock times: an appointment at 09:30 is due at
// 09:30 on its day whatever summer time does between now and then, and the
// tablet reminder at its time on every day (so 23 or 25 hours apart across
// a change). A time that does not exist on its day (inside the hour skipped
// in spring) is due when the clocks have moved on, at the same distance
// after the change (the C library's normalisation).
//
// Pure functions with "now" passed in (local time through mktime); any
// thread that does not change TZ meanwhile.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nm {

struct Appointment {
    int year = 2000, month = 1, day = 1;  // month 1-12, full year
    int hour = 9, minute = 0;
    std::string title;
    bool operator==(const Appointment&) const = default;
};

struct TabletReminder {
    bool on = false;
    int hour = 8, minute = 0;
    bool operator==(const TabletReminder&) const = default;
};

inline constexpr int kMaxTitleBytes = 120;
inline constexpr int kDefaultTabletHour = 8;
// More than a pregnancy needs; a stored list is cut to this many.
inline constexpr int kMaxAppointments = 60;

// --- Stored texts ---
std::vector<Appointment> readAppointments(std::string_view text);
// Sorted by date and time; at most kMaxAppointments.
std::string writeAppointments(std::vector<Appointment> list);
TabletReminder readTabletReminder(std::string_view text);
std::string writeTabletReminder(const TabletReminder& reminder);

// A title as stored: valid UTF-8, line breaks and tabs as blanks, trimmed,
// at most kMaxTitleBytes bytes.
std::string cleanTitle(std::string_view title);
// True when the date exists (29 February only in leap years) and the time
// is 00:00-23:59.
bool isValidAppointment(const Appointment& a);

// --- Due times ---
// The instant the appointment is due.
std::time_t dueInstant(const Appointment& a);
// The next instant at or after `now` that the tablet reminder is due; none
// while it is off.
std::optional<std::time_t> nextTabletDue(std::time_t now, const TabletReminder& tablet);
// The last instant at or before `upTo` that it was due; none while it is off.
std::optional<std::time_t> lastTabletDue(std::time_t upTo, const TabletReminder& tablet);

struct DueReminder {
    std::time_t at = 0;
    bool tablet = false;         // the daily tablet reminder, else an appointment
    const Appointment* appointment = nullptr;  // into the list given
    bool operator<(const DueReminder& o) const { return at < o.at; }
};
// Every reminder due in (after, upTo], oldest first; a tablet reminder at
// most once per day in the span. An empty span (upTo <= after) has none.
std::vector<DueReminder> dueBetween(std::time_t after, std::time_t upTo, const std::vector<Appointment>& list,
                                    const TabletReminder& tablet);
// The first reminder due at or after `now`, if any.
std::optional<DueReminder> nextReminder(std::time_t now, const std::vector<Appointment>& list,
                                        const TabletReminder& tablet);

// Whether any appointment falls on that local date (month 1-12, full year).
bool hasAppointmentOn(const std::vector<Appointment>& list, int day, int month, int year);

}  // namespace nm
