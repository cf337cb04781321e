#include "app/AppEntry.h"

#include "app/Navigation.h"
#include "screens/ScreenRegistry.h"
#include "toolkit/Director.h"
#include "toolkit/Resources.h"

namespace nm {

void AppEntry::registerScreens() { registerAllScreens(); }

bool AppEntry::applicationDidFinishLaunching() {
    auto& director = tk::Director::instance();
    if (!director.hasSurface()) {
        std::string error;
        if (!director.openWindow("My Game", 400, 600, &error)) return false;
    }
    // The resource size equals the design size, so the content scale is 1.
    director.setDesignResolution(960, 640);
    tk::Resources::setSearchPaths({"fonts", "lang"});
    registerScreens();
    director.runWithScene(sceneFor(ScreenId::PassLogin));
    return true;
}

void AppEntry::applicationDidEnterBackground() { tk::Director::instance().stopAnimation(); }

void AppEntry::applicationWillEnterForeground() { tk::Director::instance().startAnimation(); }

}  // namespace nm
