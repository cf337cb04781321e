#pragma once
// Director: runs the scenes, owns the drawing surface, paces frames.
//
// One per runtime (Runtime.h). A host sets up a surface (a window, or an
// offscreen one for tests and headless runs), runs a first scene, and then
// drives the frame loop: it feeds input, calls `step` with the elapsed time
// at the frame interval, and may sleep while `needsFrames()` is false and
// nothing arrives.
//
// Scene replacement is deferred: `replaceScene` inside a handler takes effect
// at the start of the next step, after the handler has returned. The new
// scene then enters, and its entry-finished hooks run in that same step.
//
// Threading: everything on the UI thread, except `runOnUiThread`, which any
// thread may call; its tasks run at the next step, in order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Result.h"
#include "toolkit/Events.h"
#include "toolkit/Geometry.h"
#include "toolkit/Layer.h"
#include "toolkit/Renderer.h"
#include "toolkit/Scheduler.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace tk {

class Runtime;

// Whatever currently takes typed text (a focused edit box).
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Text typed, pasted by the host, or committed by an input method.
    virtual void insertText(const std::string& utf8) = 0;
    // The text an input method is composing (Vietnamese is usually typed
    // through one): shown, not yet part of the text. `cursor` counts
    // characters into it. An empty text ends the composition; the commit
    // arrives through insertText.
    virtual void setComposition(const std::string& utf8, int cursor) {}
    // Enter, Escape (Back) and the editing keys while focused.
    virtual void editingKey(KeyCode key) = 0;
    virtual void detachFromInput() = 0;
    // True when a touch at this world point belongs to the client (so the
    // touch does not end editing).
    virtual bool containsPoint(Vec2 world) const = 0;
    // The caret in world design units, where an input method shows its
    // candidates; an empty rectangle when there is no caret to show.
    virtual Rect caretRect() const { return {}; }
};

class Director {
public:
    explicit Director(Runtime& runtime);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    Runtime& runtime() const { return m_runtime; }

    // Surfaces. When a surface is opened (or the design resolution set), its
    // pixel size and the design width give the visible size: the visible
    // height follows the surface's aspect (fixed width). The screens lay
    // themselves out in that size once, when they are built, so a surface
    // that later changes size (a window resized) keeps it: the visible area
    // is scaled to fit the new surface whole, centred, with bars in the
    // letterbox colour beside or above it, and input is mapped through the
    // same viewport.
    nm::Status openWindow(const std::string& title, int width, int height);
    nm::Status openOffscreen(int width, int height);
    void closeSurface();
    bool hasSurface() const { return m_sdlRenderer != nullptr; }
    SDL_Window* window() const { return m_window; }
    // Re-reads the surface's pixel size after a window resize and fits the
    // visible area into it.
    void surfaceResized();
    // When set, a surface of another shape gets a visible area of its own
    // shape instead of bars, and the hook is called to lay the screen out
    // again in it (the app rebuilds the running screen). Unset, the visible
    // area stays as it was built, letterboxed.
    void setRelayoutHook(std::function<void()> hook) { m_relayout = std::move(hook); }
    // The offscreen surface replaced by one of a new pixel size, as a window
    // resize does (tests and headless runs).
    nm::Status resizeOffscreen(int width, int height);
    void setLetterboxColor(Color4B c) { m_letterbox = c; m_dirty = true; }
    Color4B letterboxColor() const { return m_letterbox; }

    void setDesignResolution(float width, float height);
    Size designSize() const { return m_design; }
    Size visibleSize() const { return m_visible; }
    // Pixels per design unit, and where the visible area lies on the surface.
    float pixelScale() const { return m_view.scale; }
    const Viewport& viewport() const { return m_view; }
    int pixelWidth() const { return m_pixelW; }
    int pixelHeight() const { return m_pixelH; }

    // Scenes. A scene is given the visible size when it starts running.
    void runWithScene(const ScenePtr& scene);
    void replaceScene(const ScenePtr& scene);
    ScenePtr runningScene() const { return m_running; }
    void endScenes();  // exits the running scene (shutdown and tests)

    // Frame pacing
    void setAnimationInterval(double seconds);
    double animationInterval() const { return m_interval; }
    void stopAnimation();   // background: no frames, no timers, state kept
    void startAnimation();  // foreground
    bool isAnimating() const { return m_animating; }
    // Advances one frame by `dt` seconds: deferred replacement, tasks,
    // timers and actions, then draws if anything changed. Returns true when
    // a frame was presented.
    bool step(double dt);
    // True while timers, actions, pending work or a needed redraw exist.
    bool needsFrames() const;
    void requestRedraw() { m_dirty = true; }
    bool redrawPending() const { return m_dirty; }
    std::uint64_t framesPresented() const { return m_presented; }
    // Called after each present (benchmarks).
    void setPresentHook(std::function<void()> hook) { m_presentHook = std::move(hook); }

    Scheduler& scheduler() { return m_scheduler; }
    // Any thread.
    void runOnUiThread(std::function<void()> task);
    // Set by the host so that runOnUiThread can wake a sleeping loop. The
    // HTTP worker calls the hook while the UI thread may set or clear it, so
    // both happen under the task lock.
    void setWakeHook(std::function<void()> hook);

    // Input, in design units.
    void touchBegan(Vec2 p);
    void touchMoved(Vec2 p);
    void touchEnded(Vec2 p);
    void touchCancelled();
    void scrollWheel(Vec2 p, float dy);  // dy > 0: content moves down
    // The back key ends editing in a focused edit box and then goes to the
    // key listeners as well (one press closes a dialog); Enter and Backspace
    // go to the edit box alone.
    void keyReleased(KeyCode key);
    // An editing key pressed (or repeated): to the focused edit box alone;
    // nothing without one.
    void keyPressed(KeyCode key);
    void textInput(const std::string& utf8);
    // An input method's composition (TextInputClient::setComposition).
    void textEditing(const std::string& utf8, int cursor);
    // The focused client's caret moved: the host's input method follows it.
    void textCaretMoved();
    // Surface pixels (top-left origin) to design units and back, through the
    // viewport. A pixel on a letterbox bar maps outside the visible area.
    Vec2 pixelsToDesign(float px, float py) const;
    Vec2 designToPixels(Vec2 design) const;

    // Text input focus (edit boxes).
    void setTextInputClient(TextInputClient* client);
    TextInputClient* textInputClient() const { return m_textClient; }

    // Modal overlay drawn above the running scene; takes all input while it
    // has children.
    Node& overlay() { return *m_overlay; }
    const Node& overlay() const { return *m_overlay; }

    // Draws the current state into the surface now and returns it as an RGB
    // image (pixel size); the caller frees it.
    SDL_Surface* capture();
    bool saveScreenshot(const std::string& path);

    Renderer* renderer() const { return m_renderer.get(); }

    // A node removed from a running tree stays alive until the end of the
    // frame (Node.h).
    void releaseAtFrameEnd(NodePtr node) { m_released.push_back(std::move(node)); }

private:
    void applyPendingScene();
    void render();
    void dispatchTouch(TouchPhase phase, Vec2 p);
    void collectListeners(const NodePtr& node, std::vector<std::pair<NodePtr, std::shared_ptr<TouchListener>>>& out);
    void readSurfaceSize();
    void surfaceOpened();  // a new window or offscreen surface: its size, the visible area, the renderer
    void updateVisible();
    void fitViewport();
    void makeRenderer();

    Runtime& m_runtime;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Surface* m_offscreen = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    int m_pixelW = 0, m_pixelH = 0;
    int m_openedW = 0, m_openedH = 0;  // the surface's size when it was opened
    Size m_design{960, 640};
    Size m_visible{960, 640};
    Viewport m_view{1, 640, Rect(0, 0, 960, 640), true};
    Color4B m_letterbox{0, 0, 0, 255};

    ScenePtr m_running;
    ScenePtr m_pending;
    std::shared_ptr<Node> m_overlay;
    Scheduler m_scheduler;

    double m_interval = 1.0 / 50;
    bool m_animating = true;
    bool m_dirty = true;
    bool m_sceneEntered = false;  // until the first frame of a new scene or renderer
    std::uint64_t m_presented = 0;
    std::function<void()> m_presentHook;
    std::function<void()> m_relayout;
    void wake();

    mutable std::mutex m_taskMutex;  // guards m_tasks and m_wake
    std::vector<std::function<void()>> m_tasks;
    std::function<void()> m_wake;

    struct Claim {
        std::weak_ptr<Node> node;
        std::weak_ptr<TouchListener> listener;
    };
    std::vector<Claim> m_claims;
    std::vector<NodePtr> m_released;
    bool m_touchDown = false;
    Touch m_touch;
    TextInputClient* m_textClient = nullptr;
};

}  // namespace tk
