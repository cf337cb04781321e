#include "context/Advert.h"

#include <array>

#include "model/Settings.h"
#include "context/AppContext.h"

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

bool drawAllows(AppContext& ctx, int drawMax) { return ctx.random().uniformInt(0, drawMax) != 0; }

}  // namespace

std::span<const AdRule> advertRules() { return kRules; }

void applyAdvertRule(AppContext& ctx, AdScreen screen, AdMoment moment) {
    KeyValueStore& store = ctx.store();
    PlatformsHelper& host = ctx.platform();
    for (const AdRule& r : kRules) {
        if (r.screen != screen || r.moment != moment) continue;
        switch (r.action) {
            case A::StoreFlagOffHideBanner:
                (void)settings::setAdAllowed(store, false);
                host.hideBannerAds();
                break;
            case A::StoreFlagOnHideBanner:
                (void)settings::setAdAllowed(store, true);
                host.hideBannerAds();
                break;
            case A::HideBannerIfAd:
                if (settings::adAllowed(store)) host.hideBannerAds();
                break;
            case A::ShowBannerIfAd:
                if (settings::adAllowed(store)) host.showBannerAds();
                break;
            case A::BannerChanceIfAd:
                if (settings::adAllowed(store) && drawAllows(ctx, r.drawMax)) host.showBannerAds();
                break;
            case A::FullChanceIfAd:
                if (settings::adAllowed(store) && drawAllows(ctx, r.drawMax)) host.showFullAds();
                break;
            case A::FullIfAd:
                if (settings::adAllowed(store)) host.showFullAds();
                break;
        }
    }
}

}  // namespace nm
