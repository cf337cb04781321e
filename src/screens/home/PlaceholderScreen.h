#pragma once
// PlaceholderScreen: a stand-in first scene that shows the app's name while
// the real start-up screens are being built.
#include "app/Screen.h"

namespace nm {

class PlaceholderScreen : public Screen {
public:
    static tk::ScenePtr createScene() { return Screen::makeScene<PlaceholderScreen>(); }
    bool init();
    const char* className() const override { return "PlaceholderScreen"; }
};

}  // namespace nm
