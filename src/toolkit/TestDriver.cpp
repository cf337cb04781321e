#include "toolkit/TestDriver.h"

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "toolkit/Label.h"
#include "toolkit/Renderer.h"
#include "toolkit/SceneDump.h"
#include "toolkit/SoundPlayer.h"

namespace tk {
namespace {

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

TestDriver::TestDriver(int w, int h, Surface surface) : m_ownsSurface(surface == Surface::Offscreen) {
    auto& d = Director::instance();
    if (m_ownsSurface) {
        std::string error;
        if (!d.openOffscreen(w, h, &error)) throw std::runtime_error(error);
    }
    d.setDesignResolution(960, 640);
    d.setAnimationInterval(1.0 / 50);
    d.startAnimation();
    MessageBox::clearHistory();
}

TestDriver::~TestDriver() {
    auto& d = Director::instance();
    d.endScenes();
    MessageBox::clearHistory();
    if (m_ownsSurface) {
        d.closeSurface();
        // Each test starts from nothing: no font, image or sound kept over.
        FontCache::clear();
        ImageCache::clear();
        SoundPlayer::shutdown();
    }
}

void TestDriver::run(const ScenePtr& scene) {
    Director::instance().runWithScene(scene);
    frame();
}

void TestDriver::frame() {
    auto& d = Director::instance();
    double dt = d.animationInterval();
    m_clock += dt;
    d.step(dt);
}

void TestDriver::advance(double seconds) {
    double end = m_clock + seconds - 1e-9;
    while (m_clock < end) frame();
}

void TestDriver::tap(float x, float y) {
    auto& d = Director::instance();
    d.touchBegan({x, y});
    frame();
    d.touchEnded({x, y});
    frame();
}

void TestDriver::tap(const Node& node) {
    Vec2 c = centreOf(node);
    tap(c.x, c.y);
}

void TestDriver::press(float x, float y, double seconds) {
    auto& d = Director::instance();
    d.touchBegan({x, y});
    frame();
    advance(seconds);
    d.touchEnded({x, y});
    frame();
}

void TestDriver::drag(float x1, float y1, float x2, float y2, int steps) {
    auto& d = Director::instance();
    steps = std::max(1, steps);
    d.touchBegan({x1, y1});
    frame();
    for (int i = 1; i <= steps; ++i) {
        float k = float(i) / steps;
        d.touchMoved({x1 + (x2 - x1) * k, y1 + (y2 - y1) * k});
        frame();
    }
    d.touchEnded({x2, y2});
    frame();
}

void TestDriver::back() {
    Director::instance().keyReleased(KeyCode::Back);
    frame();
}

void TestDriver::enter() {
    Director::instance().keyReleased(KeyCode::Enter);
    frame();
}

void TestDriver::backspace() {
    Director::instance().keyReleased(KeyCode::Backspace);
    frame();
}

void TestDriver::type(const std::string& utf8) {
    Director::instance().textInput(utf8);
    frame();
}

void TestDriver::wheel(float x, float y, float dy) {
    Director::instance().scrollWheel({x, y}, dy);
    frame();
}

NodePtr TestDriver::findByTag(int tag) const {
    return findFirst(Director::instance().runningScene(), [tag](const Node& n) { return n.getTag() == tag; });
}

NodePtr TestDriver::findByName(const std::string& name) const {
    return findFirst(Director::instance().runningScene(), [&](const Node& n) { return n.getName() == name; });
}

NodePtr TestDriver::findByText(const std::string& text) const {
    return findFirst(Director::instance().runningScene(),
                     [&](const Node& n) { return n.isVisibleInTree() && n.describedText() == text; });
}

std::vector<NodePtr> TestDriver::findAllByTag(int tag) const {
    std::vector<NodePtr> out;
    findEvery(Director::instance().runningScene(), [tag](const Node& n) { return n.getTag() == tag; }, out);
    return out;
}

Vec2 TestDriver::centreOf(const Node& node) const {
    Size s = node.getContentSize();
    return node.convertToWorldSpace({s.width / 2, s.height / 2});
}

bool TestDriver::screenshot(const std::string& path) { return Director::instance().saveScreenshot(path); }

std::string TestDriver::dump() const {
    auto scene = Director::instance().runningScene();
    return scene ? dumpScene(*scene) : std::string();
}

}  // namespace tk
