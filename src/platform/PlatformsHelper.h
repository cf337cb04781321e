#pragma once
// PlatformsHelper: the only way from the application to its host.
//
// Each operation forwards to the installed HostActivity. Without a host
// (before one is installed, or after it is removed) every operation does
// nothing and isConnectedInternet answers true, the same answer as a host
// that lacks the method, so that a request is still attempted.
//
// One lives in the application context (context/AppContext.h):
//   ctx.platform().install(std::make_unique<nm::RecordingHost>());
//   ctx.platform().showBannerAds();
//
// Threading: UI thread only.
#include <memory>
#include <string>

#include "platform/HostActivity.h"

namespace nm {

class PlatformsHelper {
public:
    PlatformsHelper() = default;
    explicit PlatformsHelper(std::unique_ptr<HostActivity> host) : m_host(std::move(host)) {}

    // Takes ownership; returns the host that was installed before, if any.
    std::unique_ptr<HostActivity> install(std::unique_ptr<HostActivity> host);
    HostActivity* host() const { return m_host.get(); }

    void showBannerAds();
    void hideBannerAds();
    void showFullAds();
    void quitGame();
    void shareAppLink();
    void share(const std::string& text);
    // `extra` is accepted for the callers' sake and never passed on.
    void CallNotice(const std::string& title, const std::string& text, int number, const std::string& extra = {});
    bool isConnectedInternet();
    // A due reminder as a system notification; nothing without a host.
    void showReminder(const std::string& title, const std::string& text);
    // An exported file to the user (HostActivity::shareFile); without a
    // host it stays where it is (Kept).
    FileHandOff shareFile(const std::string& path, const std::string& mimeType, const std::string& title);
    // The system's light or dark preference (HostActivity::systemPrefersDark);
    // light without a host.
    bool systemPrefersDark();

private:
    std::unique_ptr<HostActivity> m_host;
};

}  // namespace nm
