#include "desktop/Loops.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "desktop/EventPump.h"
#include "desktop/FramePacer.h"
#include "toolkit/Director.h"

namespace nm::desktop {
namespace {

// Reached from a signal handler, which can take nothing else: this is the
// program's one piece of state a handler may touch. The handler notes the
// signal and wakes the headless loop through the pipe.
struct StopState {
    int wakePipe[2] = {-1, -1};
    volatile sig_atomic_t signal = 0;
};
StopState g_stop;

void onStopSignal(int signal) {
    g_stop.signal = signal;
    if (g_stop.wakePipe[1] >= 0) {
        [[maybe_unused]] auto w = ::write(g_stop.wakePipe[1], "q", 1);
    }
}

}  // namespace

bool catchStopSignals() {
    if (g_stop.wakePipe[0] < 0) {
        if (pipe(g_stop.wakePipe) != 0) return false;
        fcntl(g_stop.wakePipe[0], F_SETFL, O_NONBLOCK);
        fcntl(g_stop.wakePipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGINT, &sa, nullptr) == 0 && sigaction(SIGTERM, &sa, nullptr) == 0;
}

int stopSignal() { return g_stop.signal; }

void runWindowLoop(tk::Director& director, AppEntry& app, bool& running, std::function<void()> focusGained) {
    Uint32 wakeEvent = SDL_RegisterEvents(1);
    director.setWakeHook([wakeEvent] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });
    EventPump pump(director, app);
    pump.onFocusGained = std::move(focusGained);
    FramePacer pacer(director);
    while (running) {
        SDL_Event e;
        int wait = pacer.waitMs();
        bool got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
        if (wait < 0) pacer.restart();
        if (got) {
            pump.handle(e, running);
            while (SDL_PollEvent(&e)) pump.handle(e, running);
        }
        if (running) pacer.stepIfDue();
    }
    director.setWakeHook({});
}

void runHeadlessLoop(tk::Director& director, bool& running) {
    if (!catchStopSignals()) return;
    director.setWakeHook([] {
        [[maybe_unused]] auto w = ::write(g_stop.wakePipe[1], "w", 1);
    });
    FramePacer pacer(director);
    while (running) {
        int wait = pacer.waitMs();
        pollfd p{g_stop.wakePipe[0], POLLIN, 0};
        if (::poll(&p, 1, wait) > 0) {
            char buf[64];
            while (::read(g_stop.wakePipe[0], buf, sizeof buf) > 0) {
            }
        }
        if (g_stop.signal != 0) running = false;
        if (wait < 0) pacer.restart();
        if (running) pacer.stepIfDue();
    }
    director.setWakeHook({});
}

}  // namespace nm::desktop
