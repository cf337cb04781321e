#include "platform/PlatformsHelper.h"

namespace nm {
namespace {

std::unique_ptr<HostActivity>& slot() {
    static std::unique_ptr<HostActivity> h;
    return h;
}

}  // namespace

std::unique_ptr<HostActivity> PlatformsHelper::install(std::unique_ptr<HostActivity> host) {
    std::swap(slot(), host);
    return host;
}

HostActivity* PlatformsHelper::host() { return slot().get(); }

void PlatformsHelper::showBannerAds() { if (auto* h = host()) h->showBannerAds(); }
void PlatformsHelper::hideBannerAds() { if (auto* h = host()) h->hideBannerAds(); }
void PlatformsHelper::showFullAds() { if (auto* h = host()) h->showFullAds(); }
void PlatformsHelper::quitGame() { if (auto* h = host()) h->quitGame(); }
void PlatformsHelper::shareAppLink() { if (auto* h = host()) h->shareAppLink(); }
void PlatformsHelper::share(const std::string& text) { if (auto* h = host()) h->share(text); }

void PlatformsHelper::CallNotice(const std::string& title, const std::string& text, int number,
                                 const std::string& /*extra*/) {
    if (auto* h = host()) h->callNotice(title, text, number);
}

bool PlatformsHelper::isConnectedInternet() {
    auto* h = host();
    return h ? h->isConnectedInternet() : true;
}

}  // namespace nm
