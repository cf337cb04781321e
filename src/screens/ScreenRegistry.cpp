#include "screens/ScreenRegistry.h"

#include "app/Navigation.h"
#include "screens/home/PlaceholderScreen.h"

namespace nm {

void registerAllScreens() {
    // Until the passcode lock exists, the first scene is the placeholder.
    registerScreen(ScreenId::PassLogin, [] { return PlaceholderScreen::createScene(); });
}

}  // namespace nm
