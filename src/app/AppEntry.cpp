#include "app/AppEntry.h"

#include "app/DamagedStore.h"
#include "app/ScreenRegistry.h"
#include "context/AppContext.h"

namespace nm {

bool AppEntry::applicationDidFinishLaunching() {
    tk::Director& director = m_ctx.director();
    if (!director.hasSurface()) {
        if (!director.openWindow("My Game", 400, 600)) return false;
    }
    // The resource size equals the design size, so the content scale is 1.
    director.setDesignResolution(960, 640);
    m_ctx.resources().setSearchPaths({"fonts", "lang"});
    registerAllScreens(m_ctx);
    director.runWithScene(m_ctx.navigation().sceneFor(ScreenId::PassLogin));
    offerToStartOverIfDamaged(m_ctx);
    return true;
}

void AppEntry::applicationDidEnterBackground() { m_ctx.director().stopAnimation(); }

void AppEntry::applicationWillEnterForeground() { m_ctx.director().startAnimation(); }

}  // namespace nm
