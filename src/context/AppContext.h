#pragma once
// AppContext: the one object that holds a running app: the toolkit's
// runtime (director, resources, caches, random source, message boxes)
// and the app's own services on top of it: the store, the clock, the bridge
// to the host, the navigation between screens, the localized-text cache and
// FastCode (the press timer and the slide-out menu).
//
// The host builds one at start and drops it at exit; a test builds a fresh
// one per test. Nothing of the app is process-wide and nothing fetches the
// context: whoever needs it is handed it (a screen is made with it, a widget
// and a text lookup take it: `LocalizedString(ctx, "today")`).
//
//   nm::AppContext ctx(std::move(store), std::make_unique<DesktopHost>(...));
//   ctx.resources().setRoots({assets});
//   registerAllScreens(ctx);
//   ctx.director().runWithScene(ctx.navigation().sceneFor(ScreenId::PassLogin));
//
// Why it derives from tk::Runtime: the app's services are the runtime's plus
// a few, with one lifetime; one object keeps one construction and one
// teardown order. Teardown, in order: the running scene ends (while every
// service is still there, so a screen leaving can still write), then FastCode,
// the text cache, the navigation, the host bridge, the clock and the store go,
// then the HTTP client (its worker stops; unanswered replies are dropped)
// and the sound player, then the toolkit's services (Runtime.h).
//
// Threading: UI thread only.
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/PlatformsHelper.h"
#include "platform/SoundPlayer.h"
#include "store/KeyValueStore.h"
#include "toolkit/Runtime.h"
#include "context/Clock.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "context/Navigation.h"

namespace nm {

class AppContext : public tk::Runtime {
public:
    // Takes the store (already opened) and the host bridge's host (none: the
    // bridge does nothing and reports online).
    explicit AppContext(std::unique_ptr<KeyValueStore> store, std::unique_ptr<HostActivity> host = nullptr);
    ~AppContext() override;

    // The host's network and sound (the platform layer's, one implementation
    // per host).
    HttpClient& http() { return m_http; }
    SoundPlayer& sound() { return m_sound; }
    KeyValueStore& store() { return *m_store; }
    Clock& clock() { return m_clock; }
    PlatformsHelper& platform() { return m_platform; }
    Navigator& navigation() { return m_navigation; }
    LocalizedTexts& texts() { return m_texts; }
    FastCode& fastCode() { return m_fastCode; }
    // Where exports for the midwife go ("" where the host has no folder for
    // them); the desktop program sets its data folder's exports/.
    const std::string& exportFolder() const { return m_exportFolder; }
    void setExportFolder(std::string folder) { m_exportFolder = std::move(folder); }

private:
    // First in, last out of the app's own: replies still travelling reach the
    // director's queue, which outlives them; a screen's transfers are dropped
    // with its scene, before the client goes.
    SoundPlayer m_sound;
    HttpClient m_http;
    std::unique_ptr<KeyValueStore> m_store;
    Clock m_clock;
    PlatformsHelper m_platform;
    Navigator m_navigation;
    LocalizedTexts m_texts;
    FastCode m_fastCode;
    std::string m_exportFolder;
};

}  // namespace nm
