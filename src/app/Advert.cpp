#include "app/Advert.h"

#include <array>

#include "model/Settings.h"
#include "platform/PlatformsHelper.h"
#include "toolkit/Random.h"

namespace nm {
namespace {

using S = AdScreen;
using M = AdMoment;
using A = AdAction;

constexpr std::array kRules{
    AdRule{S::Setup, M::Built, A::StoreFlagOffHideBanner, 0},
    AdRule{S::Home, M::Built, A::StoreFlagOnHideBanner, 0},
    AdRule{S::Chart, M::Built, A::StoreFlagOffHideBanner, 0},
    AdRule{S::Chat, M::Built, A::HideBannerIfAd, 0},
    AdRule{S::SignUp, M::Built, A::HideBannerIfAd, 0},
    AdRule{S::Backup, M::Built, A::HideBannerIfAd, 0},
    AdRule{S::DayNote, M::ControlsBuilt, A::ShowBannerIfAd, 0},
    AdRule{S::Settings, M::Built, A::ShowBannerIfAd, 0},
    AdRule{S::DayNote, M::DialogOpened, A::HideBannerIfAd, 0},
    AdRule{S::Settings, M::PasscodePanelOpened, A::HideBannerIfAd, 0},
    AdRule{S::DayNote, M::Closed, A::BannerChanceIfAd, 4},
    AdRule{S::Settings, M::PasscodePanelClosed, A::ShowBannerIfAd, 0},
    AdRule{S::DayNote, M::Left, A::FullChanceIfAd, 4},
    AdRule{S::DayNote, M::HomeButton, A::FullChanceIfAd, 4},
    AdRule{S::Settings, M::Left, A::FullChanceIfAd, 1},
    AdRule{S::Settings, M::HomeButton, A::FullChanceIfAd, 2},
    AdRule{S::Chart, M::BackKey, A::FullChanceIfAd, 3},
    AdRule{S::Chat, M::HomeButton, A::FullChanceIfAd, 1},
    AdRule{S::Chat, M::BackKey, A::FullChanceIfAd, 2},
    AdRule{S::SignUp, M::BackKey, A::FullChanceIfAd, 2},
    AdRule{S::Backup, M::BackKey, A::FullChanceIfAd, 2},
    AdRule{S::Backup, M::HomeButton, A::FullIfAd, 0},
    AdRule{S::SignUp, M::HomeButton, A::FullIfAd, 0},
};

bool drawAllows(int drawMax) { return tk::Random::uniformInt(0, drawMax) != 0; }

}  // namespace

std::span<const AdRule> advertRules() { return kRules; }

void applyAdvertRule(AdScreen screen, AdMoment moment, tk::KeyValueStore& store) {
    for (const AdRule& r : kRules) {
        if (r.screen != screen || r.moment != moment) continue;
        switch (r.action) {
            case A::StoreFlagOffHideBanner:
                settings::setAdAllowed(store, false);
                PlatformsHelper::hideBannerAds();
                break;
            case A::StoreFlagOnHideBanner:
                settings::setAdAllowed(store, true);
                PlatformsHelper::hideBannerAds();
                break;
            case A::HideBannerIfAd:
                if (settings::adAllowed(store)) PlatformsHelper::hideBannerAds();
                break;
            case A::ShowBannerIfAd:
                if (settings::adAllowed(store)) PlatformsHelper::showBannerAds();
                break;
            case A::BannerChanceIfAd:
                if (settings::adAllowed(store) && drawAllows(r.drawMax)) PlatformsHelper::showBannerAds();
                break;
            case A::FullChanceIfAd:
                if (settings::adAllowed(store) && drawAllows(r.drawMax)) PlatformsHelper::showFullAds();
                break;
            case A::FullIfAd:
                if (settings::adAllowed(store)) PlatformsHelper::showFullAds();
                break;
        }
    }
}

}  // namespace nm
