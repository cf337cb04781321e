#pragma once
// The two frame loops of the ninemoons program, on the real clock: one for a
// window (SDL's event wait blocks while nothing moves) and one for a
// headless run without a script (SDL's event wait polls every millisecond
// without a display, so that loop sleeps on a pipe instead, woken by the
// director and by SIGINT/SIGTERM).
#include <functional>

namespace tk {
class Director;
}

namespace nm {
class AppEntry;
}

namespace nm::desktop {

// SIGINT and SIGTERM end a run the orderly way, so that the store is closed
// as after any other end: they wake the headless loop, and a scripted run
// asks stopSignal() before each line. Safe to call again. SDL leaves
// handlers that are there before it starts in place.
bool catchStopSignals();
// The stop signal caught since then (its number), or 0.
int stopSignal();

// Both run until `running` is cleared (the window closed, the app left, a
// stop signal). `focusGained` runs each time the window takes the focus.
void runWindowLoop(tk::Director& director, AppEntry& app, bool& running, std::function<void()> focusGained = {});
void runHeadlessLoop(tk::Director& director, bool& running);

}  // namespace nm::desktop
