#pragma once
// DesktopHost: the host activity of the ninemoons program.
// Adverts do nothing visible; sharing copies the app's link to the clipboard
// and says so; leaving asks first in the app's own message box (with a
// window) and ends the loop when the user says leave;
// connectivity is read from the system's routing table (`--offline` forces
// no); a due reminder becomes a desktop notification; an exported file
// stays where it was written. Whether the system prefers dark screens is
// the desktop's appearance setting (freedesktop's color-scheme through
// gsettings, or a GTK_THEME ending in ":dark"), read once, or what
// `--theme` says.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "desktop/DesktopNotifier.h"
#include "platform/HostActivity.h"

namespace nm {
class AppContext;
}

namespace nm::desktop {

class DesktopHost : public HostWithoutAds {
public:
    // `ctx` gives the store link and the message box; it outlives the host
    // (the host lives inside it).
    DesktopHost(AppContext& ctx, bool offline, bool interactive, std::function<void()> quit);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // The answer systemPrefersDark gives from now on, whatever the desktop says.
    void setPrefersDark(bool dark) { m_fixed = dark; }
    // Starts asking the desktop now, so that its answer (a process of some
    // ten milliseconds) is on its way while the window opens; the first
    // question then only reads it.
    void askDesktopSoon();
    // Forgets the desktop's answer, so that the next question asks it again;
    // false when the answer is fixed and nothing would change.
    bool askAgain() {
        m_asked.reset();
        return !m_fixed.has_value();
    }

    void quitGame() override;
    void shareAppLink() override;
    void share(const std::string& text) override;
    bool isConnectedInternet() override;
    // A desktop notification over D-Bus (DesktopNotifier.h).
    void showReminder(const std::string& title, const std::string& text) override;
    // The file stays in the data folder's exports/, whose path the caller shows.
    FileHandOff shareFile(const std::string&, const std::string&, const std::string&) override {
        return FileHandOff::Kept;
    }
    bool systemPrefersDark() override;

private:
    AppContext& m_ctx;
    bool m_offline;
    bool m_interactive;
    std::function<void()> m_quit;
    DesktopNotifier m_notifier;
    std::optional<bool> m_fixed;  // --theme light or dark
    std::optional<bool> m_asked;  // what the desktop said when last asked
    FILE* m_asking = nullptr;     // gsettings, started by askDesktopSoon
};

// The desktop's appearance: dark when `gtkTheme` (GTK_THEME, may be null)
// names a dark variant ("Adwaita:dark"), else when `colorScheme` (what
// `gsettings get org.gnome.desktop.interface color-scheme` printed) is
// 'prefer-dark'; light otherwise.
bool desktopPrefersDark(const char* gtkTheme, const std::string& colorScheme);
// What the running desktop's color-scheme setting says ("" when gsettings
// is missing or says nothing).
std::string readColorScheme();

// True when the system has a default route (IPv4 or IPv6).
bool hasDefaultRoute();

}  // namespace nm::desktop
