#pragma once
// Runtime: everything the toolkit keeps for one running app, in one object
// that the host builds at start and drops at exit: the director (scenes,
// surface, frame pacing, input), the resource search paths, the image and
// font caches, the random source, the URL opener, the clipboard and the
// message boxes. (The host's own services, the HTTP client and the sound
// player, are the platform layer's; the app's context holds them.) A test builds a fresh
// one and drops it; nothing outlives it and nothing needs resetting.
//
//   tk::Runtime runtime;                           // the only one while it lives
//   runtime.resources().setRoots({assetsDir});
//   auto title = tk::Label::createWithTTF(runtime, "Title", "", 40);
//   runtime.director().openOffscreen(1080, 2340);
//   runtime.director().runWithScene(scene);
//   ...                                            // at exit, in this order:
//   // scenes end, message boxes go, the surface closes, fonts and
//   // images are freed, search paths are dropped.
//
// Why it is one object: the services depend on each other (images and fonts
// are found through the resources, message boxes draw into the director's
// overlay, labels rasterise at the director's scale), and their teardown has
// one safe order. Members are declared in the order they are built, so C++
// tears them down in the reverse order without any code of ours; the
// destructor only ends the scenes first, while every service is still there.
//
// Why it is passed and never fetched: nodes are created before they join
// any tree (a label measures its text, a sprite reads its image's size, at
// creation), so every factory that needs fonts or images takes the runtime
// (`Label::createWithTTF(runtime, text, font, size)`), and the node keeps it
// for what it does later (a label changed later rasterises again with the
// runtime it was made with). Everything else reaches it through the director
// a node belongs to. Nothing reads a process-wide pointer to it, so code that
// holds no runtime cannot draw by accident into whichever one happens to
// exist. SDL itself (and SDL_ttf, SDL_mixer) keeps process-wide state of its
// own, so there is still one runtime at a time: building a second while one
// lives aborts.
//
// Threading: UI thread only, except Director::runOnUiThread.
#include <memory>

#include "toolkit/Clipboard.h"
#include "toolkit/Director.h"
#include "toolkit/Label.h"
#include "toolkit/MessageBox.h"
#include "toolkit/PictureCache.h"
#include "toolkit/Random.h"
#include "toolkit/Renderer.h"
#include "toolkit/Resources.h"
#include "toolkit/Url.h"

namespace tk {

class Runtime {
public:
    // There must be no other runtime alive.
    Runtime();
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Resources& resources() { return m_resources; }
    Random& random() { return m_random; }
    UrlOpener& urls() { return m_urls; }
    Clipboard& clipboard() { return m_clipboard; }
    FontCache& fonts() { return m_fonts; }
    ImageCache& images() { return m_images; }
    // Pictures kept from one run to the next (none until the host installs
    // a cache).
    PictureCacheSlot& pictures() { return m_pictures; }
    Director& director() { return *m_director; }
    MessageBox& messages() { return m_messages; }

protected:
    // Ends the running scene and clears the overlay while every service is
    // still alive. Idempotent; derived contexts call it before their own
    // members go.
    void endScenes();

private:
    Resources m_resources;
    Random m_random;
    UrlOpener m_urls;
    Clipboard m_clipboard;
    FontCache m_fonts;
    ImageCache m_images;
    PictureCacheSlot m_pictures;  // before the director, whose renderer reads it
    std::unique_ptr<Director> m_director;
    MessageBox m_messages;
};

}  // namespace tk
