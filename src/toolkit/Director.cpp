#include "toolkit/Director.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ImageFile.h"
#include "toolkit/Renderer.h"
#include "toolkit/Runtime.h"

namespace tk {

Director::Director(Runtime& runtime) : m_runtime(runtime) {
    m_overlay = Node::create();
    m_overlay->setName("overlay");
    m_overlay->enterTree(this);
    m_overlay->finishEntry();
}

Director::~Director() {
    endScenes();
    m_overlay->exitTree();
    m_released.clear();
    closeSurface();
}

nm::Status Director::openWindow(const std::string& title, int width, int height) {
    closeSurface();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nm::Failure{std::string("cannot start the display: ") + SDL_GetError()};
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!m_window) return nm::Failure{std::string("cannot open a window: ") + SDL_GetError()};
    m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_sdlRenderer) m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_sdlRenderer) {
        nm::Failure failed{std::string("cannot draw into the window: ") + SDL_GetError()};
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return failed;
    }
    // Text input is on when SDL starts; it belongs to focused edit boxes only.
    SDL_StopTextInput();
    surfaceOpened();
    return {};
}

namespace {

struct OffscreenTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// An RGB target: blending into ARGB would lower the stored alpha.
nm::Result<OffscreenTarget> makeOffscreenTarget(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) return nm::Failure{std::string("cannot make an offscreen surface: ") + SDL_GetError()};
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        nm::Failure failed{std::string("cannot draw offscreen: ") + SDL_GetError()};
        SDL_FreeSurface(surface);
        return failed;
    }
    return OffscreenTarget{surface, renderer};
}

}  // namespace

nm::Status Director::openOffscreen(int width, int height) {
    closeSurface();
    auto target = makeOffscreenTarget(width, height);
    if (!target) return nm::Failure{target.error()};
    m_offscreen = target->surface;
    m_sdlRenderer = target->renderer;
    surfaceOpened();
    return {};
}

nm::Status Director::resizeOffscreen(int width, int height) {
    if (!m_offscreen || m_window) return nm::Failure{"there is no offscreen surface to resize"};
    auto target = makeOffscreenTarget(width, height);
    if (!target) return nm::Failure{target.error()};
    m_renderer.reset();
    SDL_DestroyRenderer(m_sdlRenderer);
    SDL_FreeSurface(m_offscreen);
    m_offscreen = target->surface;
    m_sdlRenderer = target->renderer;
    surfaceResized();
    return {};
}

void Director::closeSurface() {
    m_renderer.reset();
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    m_sdlRenderer = nullptr;
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_offscreen) SDL_FreeSurface(m_offscreen);
    m_offscreen = nullptr;
}

void Director::readSurfaceSize() {
    int w = 0, h = 0;
    if (m_sdlRenderer) SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    if (w <= 0 || h <= 0) return;
    m_pixelW = w;
    m_pixelH = h;
}

void Director::surfaceOpened() {
    readSurfaceSize();
    m_openedW = m_pixelW;
    m_openedH = m_pixelH;
    updateVisible();
    makeRenderer();
}

void Director::surfaceResized() {
    if (!m_sdlRenderer) return;
    readSurfaceSize();
    const Size before = m_visible;
    if (m_relayout) updateVisible();
    else fitViewport();
    makeRenderer();
    if (m_relayout && (std::fabs(m_visible.width - before.width) >= 0.5f ||
                       std::fabs(m_visible.height - before.height) >= 0.5f))
        m_relayout();
}

void Director::makeRenderer() {
    m_renderer.reset();
    if (m_sdlRenderer) m_renderer = std::make_unique<Renderer>(m_sdlRenderer, m_view);
    if (m_renderer && m_offscreen) m_renderer->drawInto(m_offscreen);
    // Pictures are kept at the size the surface opened at only: a window
    // dragged through many sizes would write them at every one.
    if (m_renderer && m_pixelW == m_openedW && m_pixelH == m_openedH)
        m_renderer->keepPicturesIn(&m_runtime.pictures());
    m_dirty = true;
    // A new renderer (a resized window) has none of the pictures, which are
    // all wanted again at the new scale: decode them side by side, as for a
    // new scene.
    m_sceneEntered = true;
}

void Director::setDesignResolution(float width, float height) {
    m_design = Size(width, height);
    updateVisible();
    makeRenderer();
}

void Director::updateVisible() {
    // Fixed width: the design width is always shown in full.
    if (m_pixelW > 0 && m_pixelH > 0) m_visible = Size(m_design.width, m_design.width * m_pixelH / m_pixelW);
    else m_visible = m_design;
    m_overlay->setContentSize(m_visible);
    fitViewport();
}

void Director::fitViewport() {
    Viewport v;
    v.visibleHeight = m_visible.height;
    if (m_pixelW <= 0 || m_pixelH <= 0) {
        v.pixels = Rect(0, 0, m_visible.width, m_visible.height);
        m_view = v;
        return;
    }
    float fitW = m_pixelW / m_visible.width, fitH = m_pixelH / m_visible.height;
    // A surface of the visible area's own shape is filled exactly, with the
    // scale the fixed width gives; any other is letterboxed on whole pixels
    // so that the picture stays sharp.
    if (std::fabs(m_visible.width * fitH - m_pixelW) < 1) {
        v.scale = fitW;
        v.pixels = Rect(0, 0, float(m_pixelW), float(m_pixelH));
    } else {
        v.scale = std::min(fitW, fitH);
        float w = std::round(m_visible.width * v.scale), h = std::round(m_visible.height * v.scale);
        v.pixels = Rect(std::floor((m_pixelW - w) / 2), std::floor((m_pixelH - h) / 2), w, h);
        v.fillsSurface = false;
    }
    m_view = v;
}

Vec2 Director::pixelsToDesign(float px, float py) const {
    return {(px - m_view.pixels.origin.x) / m_view.scale,
            m_visible.height - (py - m_view.pixels.origin.y) / m_view.scale};
}

Vec2 Director::designToPixels(Vec2 d) const {
    return {m_view.pixels.origin.x + d.x * m_view.scale,
            m_view.pixels.origin.y + (m_visible.height - d.y) * m_view.scale};
}

// Scenes ---------------------------------------------------------------------

void Director::runWithScene(const ScenePtr& scene) { replaceScene(scene); }

void Director::replaceScene(const ScenePtr& scene) {
    if (!scene) return;
    m_pending = scene;
    wake();
}

void Director::applyPendingScene() {
    // A scene's entry may itself ask for another scene (a lock screen with no
    // passcode hands over at once); follow such chains within one frame.
    for (int hops = 0; m_pending && hops < 16; ++hops) {
        ScenePtr next = std::move(m_pending);
        m_pending = nullptr;
        m_claims.clear();
        m_touchDown = false;
        if (m_textClient) {
            m_textClient->detachFromInput();
            m_textClient = nullptr;
        }
        ScenePtr old = std::move(m_running);
        if (old) {
            old->exitTree();
            m_released.push_back(std::move(old));
        }
        m_running = next;
        next->setContentSize(m_visible);
        next->enterTree(this);
        next->finishEntry();
        m_dirty = true;
        m_sceneEntered = true;
    }
}

void Director::endScenes() {
    m_pending = nullptr;
    m_claims.clear();
    if (m_textClient) m_textClient->detachFromInput();
    m_textClient = nullptr;
    if (m_running) m_running->exitTree();
    m_running = nullptr;
    m_overlay->removeAllChildren();
    m_released.clear();
}

// Frames ---------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) m_interval = seconds;
}

void Director::stopAnimation() { m_animating = false; }

void Director::startAnimation() {
    m_animating = true;
    m_dirty = true;
    wake();
}

void Director::runOnUiThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
    if (m_wake) m_wake();
}

void Director::setWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_wake = std::move(hook);
}

void Director::wake() {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (m_wake) m_wake();
}

bool Director::needsFrames() const {
    if (!m_animating) return false;
    if (m_pending || m_dirty || !m_released.empty() || m_scheduler.busy()) return true;
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return !m_tasks.empty();
}

bool Director::step(double dt) {
    if (!m_animating) return false;
    applyPendingScene();
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        tasks.swap(m_tasks);
    }
    for (auto& t : tasks) t();
    m_scheduler.tick(float(dt));
    applyPendingScene();
    // Whatever handlers removed during this frame and before goes now, when
    // no handler of theirs can still be running.
    m_released.clear();
    if (!m_dirty || !m_renderer) return false;
    render();
    SDL_RenderPresent(m_sdlRenderer);
    m_dirty = false;
    ++m_presented;
    if (m_presentHook) m_presentHook();
    return true;
}

void Director::render() {
    m_renderer->beginFrame();
    if (m_sceneEntered) {
        // A new scene's first frame needs all its pictures at once: note
        // them first and decode them side by side.
        m_sceneEntered = false;
        m_renderer->beginCollecting();
        if (m_running) m_running->visit(*m_renderer, Affine::identity(), 255);
        m_overlay->visit(*m_renderer, Affine::identity(), 255);
        m_renderer->decodeCollected();
    }
    // Where pictures will replace what lies beneath them, so that the frame
    // leaves out what they hide (most of a background under its panels).
    m_renderer->beginPlanning();
    if (m_running) m_running->visit(*m_renderer, Affine::identity(), 255);
    m_overlay->visit(*m_renderer, Affine::identity(), 255);
    m_renderer->endPlanning();
    // Black behind the scene; a viewport that does not fill the surface has
    // bars in the letterbox colour around it.
    m_renderer->clear({0, 0, 0, 255}, m_letterbox);
    if (m_running) m_running->visit(*m_renderer, Affine::identity(), 255);
    m_overlay->visit(*m_renderer, Affine::identity(), 255);
    m_renderer->endFrame();
}

SDL_Surface* Director::capture() {
    if (!m_renderer) return nullptr;
    render();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m_pixelW, m_pixelH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return nullptr;
    if (SDL_RenderReadPixels(m_sdlRenderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return nullptr;
    }
    if (m_window) m_dirty = true;  // the back buffer was drawn without a present
    return shot;
}

bool Director::saveScreenshot(const std::string& path) {
    SDL_Surface* shot = capture();
    if (!shot) return false;
    bool ok = writePng(shot, path);
    SDL_FreeSurface(shot);
    return ok;
}

// Input ----------------------------------------------------------------------

void Director::collectListeners(const NodePtr& node,
                                std::vector<std::pair<NodePtr, std::shared_ptr<TouchListener>>>& out) {
    if (!node->isVisible() || !node->isRunning()) return;
    auto children = node->sortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectListeners(children[i], out);
    for (auto& l : node->touchListeners()) out.emplace_back(node, l);
    for (; i < children.size(); ++i) collectListeners(children[i], out);
}

void Director::dispatchTouch(TouchPhase phase, Vec2 p) {
    m_dirty = true;
    if (phase == TouchPhase::Began) {
        m_touch = Touch{};
        m_touch.location = m_touch.previous = m_touch.start = p;
        m_claims.clear();
        if (m_textClient && !m_textClient->containsPoint(p)) setTextInputClient(nullptr);
        std::vector<std::pair<NodePtr, std::shared_ptr<TouchListener>>> listeners;
        bool modal = !m_overlay->getChildren().empty();
        if (modal) collectListeners(m_overlay, listeners);
        else if (m_running) collectListeners(m_running, listeners);
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            auto& [node, l] = *it;
            if (!l->enabled || !l->onBegan) continue;
            if (!node->isRunning() || !node->isVisibleInTree()) continue;
            if (l->onBegan(m_touch)) {
                m_claims.push_back({node, l});
                if (l->swallow) break;
            }
        }
        return;
    }
    m_touch.previous = m_touch.location;
    m_touch.location = p;
    auto claims = m_claims;
    if (phase != TouchPhase::Moved) m_claims.clear();
    for (std::size_t i = 0; i < claims.size(); ++i) {
        auto node = claims[i].node.lock();
        auto l = claims[i].listener.lock();
        if (!node || !l) continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (!l->onMoved) break;
                m_touch.m_takeOver = false;
                l->onMoved(m_touch);
                if (m_touch.m_takeOver) {
                    // Everyone else lets go of the touch; the taker keeps it.
                    m_touch.m_takeOver = false;
                    m_claims = {claims[i]};
                    for (std::size_t k = 0; k < claims.size(); ++k) {
                        if (k == i) continue;
                        auto other = claims[k].listener.lock();
                        if (other && other->onCancelled && claims[k].node.lock()) other->onCancelled(m_touch);
                    }
                    return;
                }
                break;
            case TouchPhase::Ended:
                if (l->onEnded) l->onEnded(m_touch);
                break;
            case TouchPhase::Cancelled:
                if (l->onCancelled) l->onCancelled(m_touch);
                break;
            case TouchPhase::Began: break;
        }
    }
}

void Director::touchBegan(Vec2 p) {
    if (m_touchDown) touchCancelled();
    m_touchDown = true;
    dispatchTouch(TouchPhase::Began, p);
}

void Director::touchMoved(Vec2 p) {
    if (m_touchDown) dispatchTouch(TouchPhase::Moved, p);
}

void Director::touchEnded(Vec2 p) {
    if (!m_touchDown) return;
    m_touchDown = false;
    dispatchTouch(TouchPhase::Ended, p);
}

void Director::touchCancelled() {
    if (!m_touchDown) return;
    m_touchDown = false;
    dispatchTouch(TouchPhase::Cancelled, m_touch.location);
}

void Director::scrollWheel(Vec2 p, float dy) {
    if (!m_overlay->getChildren().empty() || !m_running) return;
    // Offer the wheel to the nodes under the pointer, topmost first.
    std::vector<NodePtr> order;
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
        if (!n->isVisible()) return;
        auto children = n->sortedChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i]);
        order.push_back(n);
        for (; i < children.size(); ++i) walk(children[i]);
    };
    walk(m_running);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->hitTest(p) && (*it)->scrollWheel(p, dy)) {
            m_dirty = true;
            return;
        }
}

void Director::keyReleased(KeyCode key) {
    m_dirty = true;
    if (m_textClient && key != KeyCode::Back && key != KeyCode::Other) {
        m_textClient->editingKey(key);
        return;
    }
    if (m_textClient && key == KeyCode::Back) m_textClient->editingKey(key);
    // A modal overlay takes the keys first.
    NodePtr root = !m_overlay->getChildren().empty() ? m_overlay : m_running;
    if (!root) return;
    if (key != KeyCode::Back && root != m_overlay) return;
    // Topmost first: the drawing order of the listeners' nodes, reversed.
    std::vector<std::shared_ptr<KeyListener>> listeners;
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
        if (!n->isRunning()) return;
        auto children = n->sortedChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i]);
        for (auto& l : n->keyListeners()) listeners.push_back(l);
        for (; i < children.size(); ++i) walk(children[i]);
    };
    walk(root);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if ((*it)->onReleased && (*it)->onReleased(key)) return;
}

void Director::keyPressed(KeyCode key) {
    if (!m_textClient || key == KeyCode::Back || key == KeyCode::Enter) return;
    m_textClient->editingKey(key);
    m_dirty = true;
}

void Director::textInput(const std::string& utf8) {
    if (m_textClient) {
        m_textClient->insertText(utf8);
        m_dirty = true;
    }
}

void Director::textEditing(const std::string& utf8, int cursor) {
    if (m_textClient) {
        m_textClient->setComposition(utf8, cursor);
        m_dirty = true;
    }
}

void Director::textCaretMoved() {
    if (!m_textClient || !m_window || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    Rect caret = m_textClient->caretRect();
    if (caret.size.width <= 0 && caret.size.height <= 0) return;
    // The rectangle is in window points; the surface may have more pixels.
    int pointsW = 1, pointsH = 1;
    SDL_GetWindowSize(m_window, &pointsW, &pointsH);
    float points = m_pixelW > 0 ? float(pointsW) / float(m_pixelW) : 1.f;
    Vec2 topLeft = designToPixels({caret.minX(), caret.maxY()});
    Vec2 bottomRight = designToPixels({caret.maxX(), caret.minY()});
    SDL_Rect r{int(topLeft.x * points), int(topLeft.y * points), std::max(1, int((bottomRight.x - topLeft.x) * points)),
               std::max(1, int((bottomRight.y - topLeft.y) * points))};
    SDL_SetTextInputRect(&r);
}

void Director::setTextInputClient(TextInputClient* client) {
    if (m_textClient == client) return;
    auto* old = m_textClient;
    m_textClient = client;
    if (old) old->detachFromInput();
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (client) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    textCaretMoved();
}

}  // namespace tk
