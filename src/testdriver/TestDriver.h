#pragma once
// TestDriver: a runtime's director on a manual clock, for screen tests and
// scripted runs. Coordinates are design units (origin bottom left).
//
//   tk::TestDriver drive(1080, 2340);         // a fresh runtime of its own, and
//                                             // an offscreen surface of that pixel size
//   drive.run(scene);
//   drive.tap(480, 300);
//   drive.type("123456");
//   drive.back();
//   EXPECT_TRUE(drive.findByName("dd"));
//   drive.screenshot("shot.png");
//
//   tk::TestDriver drive(runtime, 1080, 2340); // or the runtime a test built
//
// Every input is followed by one frame, so a scene replacement it caused has
// happened when the call returns. Time only moves through advance(); each
// frame advances the clock by the director's frame interval.
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "toolkit/Director.h"
#include "toolkit/MessageBox.h"

namespace tk {

class Runtime;

class TestDriver {
public:
    enum class Surface { Offscreen, Existing };
    // Builds a runtime of its own (there must be none) with an offscreen
    // surface of the given pixel size (default: the design size 960 × 640).
    explicit TestDriver(int pixelWidth = 960, int pixelHeight = 640);
    // Drives `runtime`: opens an offscreen surface of the given pixel size on
    // it, or uses the surface it has.
    TestDriver(Runtime& runtime, int pixelWidth, int pixelHeight, Surface surface = Surface::Offscreen);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    Runtime& runtime() { return *m_runtime; }
    Director& director();

    void run(const ScenePtr& scene);
    void frame();                 // one frame at the frame interval
    void advance(double seconds); // frames until that much time has passed
    double now() const { return m_clock; }

    // The HTTP client whose replies awaitReplies and advanceWithReplies wait
    // for (the app context's); without one there is nothing to wait for.
    void watchReplies(nm::HttpClient& http) { m_http = &http; }
    // Requests of the watched client not yet handled (0 without one).
    int pendingReplies() const { return m_http ? m_http->pending() : 0; }

    // Runs frames that take no time (no timer fires, no action moves) until
    // every request of the watched HTTP client has been answered and its
    // reply handled (replies that lead to further requests included), or
    // until `realSeconds` of real time have passed. True when none is left.
    bool awaitReplies(double realSeconds);
    // advance(seconds) for a run that talks to a real service: first, and
    // again after every frame that leaves requests in flight, waits for their
    // replies (awaitReplies, at most `realSeconds` of real time in all;
    // `seconds` when not given). So the manual clock still decides when
    // timers fire, and every reply is handled at the moment of the manual
    // clock when its request was sent, as if the network answered at once:
    // the run stays deterministic.
    void advanceWithReplies(double seconds, double realSeconds = -1);

    void tap(float x, float y);
    void tap(const Node& node);   // at the centre of its on-screen box
    // A click at a surface pixel (top-left origin), mapped as a window's
    // mouse is.
    void tapPixel(float px, float py);
    // The offscreen surface made this pixel size, as a window resize does
    // (the visible size stays).
    void resize(int pixelWidth, int pixelHeight);
    void press(float x, float y, double seconds);  // down, hold, up
    void drag(float x1, float y1, float x2, float y2, int steps = 8);
    void back();
    void enter();
    void backspace();
    void type(const std::string& utf8);
    // An editing key pressed (Left, Delete, Paste, ...).
    void key(KeyCode key);
    // An input method composing `utf8`, its cursor `cursor` characters in
    // (an empty text ends the composition; commit with type()).
    void compose(const std::string& utf8, int cursor);
    void wheel(float x, float y, float dy);

    NodePtr findByTag(int tag) const;
    NodePtr findByName(const std::string& name) const;
    // The first visible label or edit box showing exactly this text.
    NodePtr findByText(const std::string& text) const;
    std::vector<NodePtr> findAllByTag(int tag) const;
    Vec2 centreOf(const Node& node) const;

    bool screenshot(const std::string& path);
    std::string dump() const;
    const std::vector<ShownMessage>& messages() const;

private:
    void start(int pixelWidth, int pixelHeight, Surface surface);
    ScenePtr scene() const;

    std::unique_ptr<Runtime> m_ownRuntime;
    Runtime* m_runtime = nullptr;
    nm::HttpClient* m_http = nullptr;
    double m_clock = 0;
};

}  // namespace tk
