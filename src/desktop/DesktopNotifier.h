#pragma once
// DesktopNotifier: a reminder as the desktop's own notification, sent to
// the session bus's notification service (org.freedesktop.Notifications)
// through GLib's GDBus.
//
// GIO is opened, and the session bus connected, the first time a
// notification is sent, not at start: most runs never have a reminder due,
// and they pay nothing for it. The call is sent without waiting for a reply,
// so the UI thread never blocks on the notification service.
//
// Where there is no GIO or no session bus (a bare server, a container), the
// first attempt says so in one line on standard error and every later one
// does nothing.
//
//   DesktopNotifier notifier;
//   notifier.notify("Nine Moons", "Time for your tablet", "Your daily reminder, 08:00");
//
// Threading: UI thread (GDBus sends from its own worker).
#include <string>

namespace nm::desktop {

class DesktopNotifier {
public:
    DesktopNotifier() = default;
    // Sends what is still queued before the connection goes.
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // False when the notification could not be handed to the bus.
    bool notify(const std::string& appName, const std::string& title, const std::string& body);
    // Waits until everything sent has left for the bus (tests, exit).
    void flush();

private:
    struct Gio;
    bool connect();

    enum class State { Untried, Ready, Unavailable };
    State m_state = State::Untried;
    Gio* m_gio = nullptr;        // the functions found in GIO (they stay loaded)
    void* m_connection = nullptr;  // GDBusConnection*
};

}  // namespace nm::desktop
