/*
 * Turns scripted inputs into director events and steps the frames that let a scene react to them.
 * `start()` prepares the director for both constructors. Timed frames go through `frame()`, which
 * moves `m_clock` and the director by the same interval, whereas waiting for replies steps the
 * director by zero and leaves the clock alone. Lookups walk the running scene's tree afresh on
 * each call, so they see the state after the last frame.
 */
#include "testdriver/TestDriver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "toolkit/Runtime.h"
#include "toolkit/SceneDump.h"

namespace tk {
namespace {

// Depth first, a node before its children, so among several matches an ancestor wins over its
// descendants. A null root gives null, which makes a search without a running scene harmless.
NodePtr findFirst(const NodePtr& n, const std::function<bool(const Node&)>& pred) {
    if (!n) return nullptr;
    if (pred(*n)) return n;
    for (auto& c : n->sortedChildren())
        if (auto hit = findFirst(c, pred)) return hit;
    return nullptr;
}

void findEvery(const NodePtr& n, const std::function<bool(const Node&)>& pred, std::vector<NodePtr>& out) {
    if (!n) return;
    if (pred(*n)) out.push_back(n);
    for (auto& c : n->sortedChildren()) findEvery(c, pred, out);
}

}  // namespace

TestDriver::TestDriver(int w, int h) : m_ownRuntime(std::make_unique<Runtime>()), m_runtime(m_ownRuntime.get()) {
    start(w, h, Surface::Offscreen);
}

// `m_ownRuntime` stays empty here, so the caller's runtime must outlive the driver: the destructor
// still uses it.
TestDriver::TestDriver(Runtime& runtime, int w, int h, Surface surface) : m_runtime(&runtime) { start(w, h, surface); }

void TestDriver::start(int w, int h, Surface surface) {
    Director& d = director();
    if (surface == Surface::Offscreen) {
        // Thrown out of the constructor, so the destructor's cleanup does not run.
        if (nm::Status opened = d.openOffscreen(w, h); !opened) throw std::runtime_error(opened.error());
    }
    d.setDesignResolution(960, 640);
    d.setAnimationInterval(1.0 / 50);
    d.startAnimation();
    m_runtime->messages().clear();
}

TestDriver::~TestDriver() {
    // Scenes end before the messages are cleared, so that a message shown while ending goes too.
    // An owned runtime is still alive here, as members are destroyed after this body.
    director().endScenes();
    m_runtime->messages().clear();
}

Director& TestDriver::director() { return m_runtime->director(); }

ScenePtr TestDriver::scene() const { return m_runtime->director().runningScene(); }

const std::vector<ShownMessage>& TestDriver::messages() const { return m_runtime->messages().history(); }

void TestDriver::run(const ScenePtr& scene) {
    director().runWithScene(scene);
    frame();
}

void TestDriver::frame() {
    Director& d = director();
    double dt = d.animationInterval();
    m_clock += dt;
    d.step(dt);
}

void TestDriver::advance(double seconds) {
    // The small tolerance keeps rounding in the summed clock from adding a frame: at 0.02 s a
    // frame, 0.1 s takes 5 frames. Part of a frame counts as a whole one, so 0.03 s takes 2.
    double end = m_clock + seconds - 1e-9;
    while (m_clock < end) frame();
}

bool TestDriver::awaitReplies(double realSeconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, realSeconds)));
    if (!m_http) {
        director().step(0);
        return true;
    }
    nm::HttpClient& http = *m_http;
    for (;;) {
        // Read before the step, so that a reply delivered between here and the wait already
        // differs from `seen`.
        long seen = http.delivered();
        director().step(0);
        // Tested after the step, to count requests that the handled replies sent, and before the
        // deadline, so that finishing late still gives true.
        if (http.pending() == 0) return true;
        if (Clock::now() >= deadline) return false;
        http.waitForDelivery(seen, deadline);
    }
}

void TestDriver::advanceWithReplies(double seconds, double realSeconds) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    const double budget = realSeconds < 0 ? seconds : realSeconds;
    auto realLeft = [&] {
        return budget - std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (pendingReplies() > 0) awaitReplies(realLeft());
    double end = m_clock + seconds - 1e-9;
    while (m_clock < end) {
        frame();
        // Once the real-time budget is spent, the remaining frames run without waiting.
        if (pendingReplies() > 0 && realLeft() > 0) awaitReplies(realLeft());
    }
}

void TestDriver::tap(float x, float y) {
    Director& d = director();
    d.touchBegan({x, y});
    frame();
    d.touchEnded({x, y});
    frame();
}

void TestDriver::tap(const Node& node) {
    Vec2 c = centreOf(node);
    tap(c.x, c.y);
}

void TestDriver::tapPixel(float px, float py) {
    Vec2 at = director().pixelsToDesign(px, py);
    tap(at.x, at.y);
}

void TestDriver::resize(int w, int h) {
    if (nm::Status resized = director().resizeOffscreen(w, h); !resized) throw std::runtime_error(resized.error());
    frame();
}

void TestDriver::press(float x, float y, double seconds) {
    Director& d = director();
    d.touchBegan({x, y});
    frame();
    // The frame above adds to the hold: 0.5 s at 0.02 s a frame releases after 26 frames.
    advance(seconds);
    d.touchEnded({x, y});
    frame();
}

void TestDriver::drag(float x1, float y1, float x2, float y2, int steps) {
    Director& d = director();
    steps = std::max(1, steps);
    d.touchBegan({x1, y1});
    frame();
    for (int i = 1; i <= steps; ++i) {
        // Runs from 1/steps to 1, so the last move lands on the end point: 0 to 80 in 8 steps
        // moves by 10.
        float k = float(i) / steps;
        d.touchMoved({x1 + (x2 - x1) * k, y1 + (y2 - y1) * k});
        frame();
    }
    d.touchEnded({x2, y2});
    frame();
}

void TestDriver::back() {
    director().keyReleased(KeyCode::Back);
    frame();
}

void TestDriver::enter() {
    director().keyReleased(KeyCode::Enter);
    frame();
}

void TestDriver::backspace() {
    director().keyReleased(KeyCode::Backspace);
    frame();
}

void TestDriver::type(const std::string& utf8) {
    director().textInput(utf8);
    frame();
}

void TestDriver::key(KeyCode key) {
    director().keyPressed(key);
    frame();
}

void TestDriver::compose(const std::string& utf8, int cursor) {
    director().textEditing(utf8, cursor);
    frame();
}

void TestDriver::wheel(float x, float y, float dy) {
    director().scrollWheel({x, y}, dy);
    frame();
}

// Hidden nodes match too, unlike in `findByText()`.
NodePtr TestDriver::findByTag(int tag) const {
    return findFirst(scene(), [tag](const Node& n) { return n.getTag() == tag; });
}

NodePtr TestDriver::findByName(const std::string& name) const {
    return findFirst(scene(), [&](const Node& n) { return n.getName() == name; });
}

NodePtr TestDriver::findByText(const std::string& text) const {
    return findFirst(scene(),
                     [&](const Node& n) { return n.isVisibleInTree() && n.describedText() == text; });
}

std::vector<NodePtr> TestDriver::findAllByTag(int tag) const {
    std::vector<NodePtr> out;
    findEvery(scene(), [tag](const Node& n) { return n.getTag() == tag; }, out);
    return out;
}

Vec2 TestDriver::centreOf(const Node& node) const {
    Size s = node.getContentSize();
    return node.convertToWorldSpace({s.width / 2, s.height / 2});
}

bool TestDriver::screenshot(const std::string& path) { return director().saveScreenshot(path); }

std::string TestDriver::dump() const { return dumpScene(m_runtime->director()); }

}  // namespace tk
