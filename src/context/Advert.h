#pragma once
// When the app asks its host for adverts: the whole rule in one table.
//
// Screens call `applyAdvertRule(ctx, screen, moment)` at the moments the rule
// names; the table decides what happens. The "ad" flag gates almost every
// request; a chance k/(n+1) draws an integer from 0 to n with the toolkit's
// random source and requests the advert unless the draw is 0. The flag is
// read when the rule is applied, so a screen that goes home first (and home
// sets the flag) applies the rule after building the home scene.
#include <span>

namespace nm {

class AppContext;

enum class AdScreen { Setup, Home, Chart, Chat, SignUp, Backup, DayNote, Settings };

enum class AdMoment {
    Built,               // the screen was built
    ControlsBuilt,       // its controls were built (after entry)
    DialogOpened,        // a detail dialog opened
    PasscodePanelOpened,
    PasscodePanelClosed,
    Closed,              // closeLayer ran (every time)
    Left,                // closeLayer with nothing open: the screen leaves
    HomeButton,          // the home button (tag 1)
    BackKey,
};

enum class AdAction {
    StoreFlagOffHideBanner,  // "ad" := false; hide the banner
    StoreFlagOnHideBanner,   // "ad" := true; hide the banner
    HideBannerIfAd,
    ShowBannerIfAd,
    BannerChanceIfAd,        // banner unless the draw is 0
    FullChanceIfAd,          // full-screen unless the draw is 0
    FullIfAd,                // full-screen, always
};

struct AdRule {
    AdScreen screen;
    AdMoment moment;
    AdAction action;
    int drawMax;  // n of a chance (draw 0..n); unused otherwise
};

std::span<const AdRule> advertRules();

// Applies every rule for this screen and moment (there is at most one).
// Writing the "ad" flag may fail (a locked store); the rule is then applied
// with the flag as it stands, and nothing is lost that the user typed.
void applyAdvertRule(AppContext& ctx, AdScreen screen, AdMoment moment);

}  // namespace nm
