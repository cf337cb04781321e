#pragma once
// PlatformsHelper: the only way from the application to its host.
//
// Each operation forwards to the installed HostActivity. Before a host is
// installed (and after it is removed) every operation does nothing and
// isConnectedInternet answers true, the same answer as a host that lacks the
// method, so that a request is still attempted.
//
//   nm::PlatformsHelper::install(std::make_unique<nm::RecordingHost>());
//   nm::PlatformsHelper::showBannerAds();
//
// Threading: UI thread only.
#include <memory>
#include <string>

#include "platform/HostActivity.h"

namespace nm {

class PlatformsHelper {
public:
    // Takes ownership; returns the host that was installed before, if any.
    static std::unique_ptr<HostActivity> install(std::unique_ptr<HostActivity> host);
    static HostActivity* host();

    static void showBannerAds();
    static void hideBannerAds();
    static void showFullAds();
    static void quitGame();
    static void shareAppLink();
    static void share(const std::string& text);
    // `extra` is accepted for the callers' sake and never passed on.
    static void CallNotice(const std::string& title, const std::string& text, int number,
                           const std::string& extra = {});
    static bool isConnectedInternet();
};

}  // namespace nm
