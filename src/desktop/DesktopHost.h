#pragma once
// DesktopHost: the host activity of the ninemoons program.
// Adverts do nothing visible; sharing copies the app's link to the clipboard
// and says so; leaving asks first in the app's own message box (with a
// window) and ends the loop when the user says leave;
// connectivity is read from the system's routing table (`--offline` forces
// no); a due reminder becomes a desktop notification; an exported file
// stays where it was written.
#include <functional>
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

private:
    AppContext& m_ctx;
    bool m_offline;
    bool m_interactive;
    std::function<void()> m_quit;
    DesktopNotifier m_notifier;
};

// True when the system has a default route (IPv4 or IPv6).
bool hasDefaultRoute();

}  // namespace nm::desktop
