#pragma once
// ReminderWatch: tells the host about each reminder the moment it falls due
// while the app runs, as the system's notification (the host bridge's
// showReminder), in the current language.
//
// The host calls check() now and then (the desktop every 20 seconds); each
// call hands over what fell due since the one before, so a reminder is
// told once. What fell due before the app started is not told: the home
// screen shows the next reminder, and a pile of old ones at start would be
// noise.
//
//   ReminderWatch watch(ctx, ctx.clock().now());
//   ... every little while, on the UI thread: watch.check(ctx.clock().now());
//
// Threading: UI thread (it reads the store and calls the bridge).
#include <ctime>
#include <string>

namespace nm {

class AppContext;
struct Appointment;

class ReminderWatch {
public:
    ReminderWatch(AppContext& ctx, std::time_t startedAt) : m_ctx(ctx), m_last(startedAt) {}

    // Tells what fell due in (the last check, now]; returns how many. A clock
    // set back tells nothing until it has passed the last check again.
    int check(std::time_t now);

    // The texts of a notification.
    std::string appointmentText(const Appointment& a) const;

private:
    AppContext& m_ctx;
    std::time_t m_last;
};

}  // namespace nm
