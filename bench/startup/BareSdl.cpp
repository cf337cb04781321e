// The yardstick for ninemoons' start-up, memory and idle cost: the least an
// SDL2 program does to put one frame on a surface.
//
//   nm_bare_sdl [--size W H]     one frame on an offscreen surface, then exit
//                                (or wait for SIGTERM with --stay)
//   nm_bare_sdl --window W H     one frame in a window, then block in
//                                SDL_WaitEvent until the window is closed
//
// NM_FIRST_FRAME_FD, when set, names a pipe that gets one byte once the
// frame is presented.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void reportFirstFrame() {
    if (const char* fd = std::getenv("NM_FIRST_FRAME_FD")) {
        int n = std::atoi(fd);
        [[maybe_unused]] auto w = ::write(n, "1", 1);
        ::close(n);
    }
}

int offscreen(int w, int h, bool stay) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawColor(r, 250, 240, 235, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    reportFirstFrame();
    if (stay) pause();  // until the benchmark's SIGTERM
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}

int windowed(int w, int h) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window) return 1;
    // The same choice of renderer as the app's window.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_StopTextInput();
    SDL_SetRenderDrawColor(r, 250, 240, 235, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    reportFirstFrame();
    // A static screen: sleep until something happens, redraw when exposed.
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 432, h = 936;
    bool window = false, stay = false;
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--size") == 0 || std::strcmp(argv[i], "--window") == 0) && i + 2 < argc) {
            window = std::strcmp(argv[i], "--window") == 0;
            w = std::atoi(argv[i + 1]);
            h = std::atoi(argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--stay") == 0) {
            stay = true;
        }
    }
    if (w <= 0 || h <= 0) return 2;
    return window ? windowed(w, h) : offscreen(w, h, stay);
}
