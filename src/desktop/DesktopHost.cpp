#include "desktop/DesktopHost.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

#include "model/Settings.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"

namespace nm::desktop {

DesktopHost::DesktopHost(AppContext& ctx, bool offline, bool interactive, std::function<void()> quit)
    : m_ctx(ctx), m_offline(offline), m_interactive(interactive), m_quit(std::move(quit)) {}

void DesktopHost::quitGame() {
    if (!m_interactive) {
        // A scripted run keeps going: leaving would cut the script short.
        return;
    }
    // Asked in the app's own box: a native dialog needs a desktop behind the
    // display (under a bare X server it fails), and would not look like ours.
    m_ctx.messages().ask(LocalizedString(m_ctx, "dtQuitTitle"), LocalizedString(m_ctx, "dtQuitText"), LocalizedString(m_ctx, "dtQuitLeave"),
                         LocalizedString(m_ctx, "dtQuitStay"), [quit = m_quit](bool leave) {
                             if (leave && quit) quit();
                         });
}

void DesktopHost::shareAppLink() {
    std::string link = settings::storeUrl(m_ctx.store());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(link.c_str());
    m_ctx.messages().show(LocalizedString(m_ctx, "Message"), LocalizedString(m_ctx, "dtShareDone"));
}

void DesktopHost::share(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void DesktopHost::showReminder(const std::string& title, const std::string& text) {
    m_notifier.notify("Nine Moons", title, text);
}

bool DesktopHost::isConnectedInternet() { return !m_offline && hasDefaultRoute(); }

bool hasDefaultRoute() {
    // /proc/net/route: a destination of 00000000 is the default route.
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream f(line);
        std::string iface, dest;
        f >> iface >> dest;
        if (dest == "00000000" && iface != "lo") return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream f(line);
        std::string dest, plen;
        f >> dest >> plen;
        if (dest == "00000000000000000000000000000000" && plen == "00" && line.find(" lo") == std::string::npos)
            return true;
    }
    return false;
}

}  // namespace nm::desktop
