#include "desktop/DesktopNotifier.h"

#include <cstdio>

#include "platform/desktop/LateLibrary.h"

namespace nm::desktop {

// GLib's types as far as these calls need them; everything else is opaque.
struct GError {
    unsigned int domain;
    int code;
    char* message;
};

struct DesktopNotifier::Gio {
    using BusGetSync = void*(int busType, void* cancellable, GError** error);
    using Call = void(void* connection, const char* busName, const char* path, const char* interface,
                      const char* method, void* parameters, const void* replyType, int flags, int timeoutMs,
                      void* cancellable, void* callback, void* userData);
    using FlushSync = int(void* connection, void* cancellable, GError** error);
    using VariantNew = void*(const char* format, ...);
    using ErrorFree = void(GError* error);
    using ObjectUnref = void(void* object);

    BusGetSync* busGetSync = nullptr;
    Call* call = nullptr;
    FlushSync* flushSync = nullptr;
    VariantNew* variantNew = nullptr;
    ErrorFree* errorFree = nullptr;
    ObjectUnref* objectUnref = nullptr;
};

namespace {

constexpr int kSessionBus = 2;  // G_BUS_TYPE_SESSION

void sayOnce(const char* why, const char* detail) {
    std::fprintf(stderr, "ninemoons: reminders are not shown as desktop notifications: %s%s%s\n", why,
                 detail ? ": " : "", detail ? detail : "");
}

}  // namespace

DesktopNotifier::~DesktopNotifier() {
    if (!m_connection) return;
    flush();
    m_gio->objectUnref(m_connection);
    delete m_gio;
}

bool DesktopNotifier::connect() {
    if (m_state != State::Untried) return m_state == State::Ready;
    m_state = State::Unavailable;
    void* library = nm::loadFirstLibrary({"libgio-2.0.so.0", "libgio-2.0.so"});
    if (!library) {
        sayOnce("GIO (libglib2.0-0) is not installed", nullptr);
        return false;
    }
    Gio gio;
    // The GLib and GObject functions come with GIO's own dependencies.
    if (!nm::findFunction(library, gio.busGetSync, "g_bus_get_sync") ||
        !nm::findFunction(library, gio.call, "g_dbus_connection_call") ||
        !nm::findFunction(library, gio.flushSync, "g_dbus_connection_flush_sync") ||
        !nm::findFunction(library, gio.variantNew, "g_variant_new") ||
        !nm::findFunction(library, gio.errorFree, "g_error_free") ||
        !nm::findFunction(library, gio.objectUnref, "g_object_unref")) {
        sayOnce("this GIO lacks the D-Bus calls", nullptr);
        return false;
    }
    GError* error = nullptr;
    void* connection = gio.busGetSync(kSessionBus, nullptr, &error);
    if (!connection) {
        sayOnce("no session bus", error && error->message ? error->message : nullptr);
        if (error) gio.errorFree(error);
        return false;
    }
    m_gio = new Gio(gio);
    m_connection = connection;
    m_state = State::Ready;
    return true;
}

bool DesktopNotifier::notify(const std::string& appName, const std::string& title, const std::string& body) {
    if (!connect()) return false;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): no icon, no actions, no hints, the server's own
    // timeout. Null builders give the empty arrays.
    void* parameters = m_gio->variantNew("(susssasa{sv}i)", appName.c_str(), 0u, "", title.c_str(), body.c_str(),
                                         nullptr, nullptr, -1);
    // Without a callback the call goes out marked as needing no reply: it
    // never waits, and nothing is left to dispatch.
    m_gio->call(m_connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications", "Notify", parameters, nullptr, 0, -1, nullptr, nullptr, nullptr);
    return true;
}

void DesktopNotifier::flush() {
    if (m_connection) m_gio->flushSync(m_connection, nullptr, nullptr);
}

}  // namespace nm::desktop
