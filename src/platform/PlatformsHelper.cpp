/*
 * Passes requests on to the host in m_host, testing the pointer at each call, so a host can be
 * installed, swapped or removed between any two calls. Calls that return a value need a fallback
 * answer when the pointer is null; the others just return.
 */
#include "platform/PlatformsHelper.h"

namespace nm {

// After the swap the parameter holds the previous host, or null, and returning it hands over
// ownership. A caller that ignores the result destroys that host, leaving pointers got from host()
// dangling. Passing null removes the host.
std::unique_ptr<HostActivity> PlatformsHelper::install(std::unique_ptr<HostActivity> host) {
    std::swap(m_host, host);
    return host;
}

void PlatformsHelper::showBannerAds() { if (m_host) m_host->showBannerAds(); }
void PlatformsHelper::hideBannerAds() { if (m_host) m_host->hideBannerAds(); }
void PlatformsHelper::showFullAds() { if (m_host) m_host->showFullAds(); }
void PlatformsHelper::quitGame() { if (m_host) m_host->quitGame(); }
void PlatformsHelper::shareAppLink() { if (m_host) m_host->shareAppLink(); }
void PlatformsHelper::share(const std::string& text) { if (m_host) m_host->share(text); }

void PlatformsHelper::CallNotice(const std::string& title, const std::string& text, int number,
                                 const std::string& /*extra*/) {
    if (m_host) m_host->callNotice(title, text, number);
}

void PlatformsHelper::showReminder(const std::string& title, const std::string& text) {
    if (m_host) m_host->showReminder(title, text);
}

FileHandOff PlatformsHelper::shareFile(const std::string& path, const std::string& mimeType, const std::string& title) {
    return m_host ? m_host->shareFile(path, mimeType, title) : FileHandOff::Kept;
}

bool PlatformsHelper::systemPrefersDark() { return m_host && m_host->systemPrefersDark(); }

bool PlatformsHelper::isConnectedInternet() { return m_host ? m_host->isConnectedInternet() : true; }

}  // namespace nm
