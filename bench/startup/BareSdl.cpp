// The yardstick for ninemoons' start-up and idle cost: the least an SDL2
// program does to put one frame on an offscreen surface, and then an idle
// event loop at the same frame interval as the app (0.02 s).
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 432, 936, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawColor(r, 250, 240, 235, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    if (const char* fd = std::getenv("NM_FIRST_FRAME_FD")) {
        int n = std::atoi(fd);
        [[maybe_unused]] auto w = ::write(n, "1", 1);
        ::close(n);
    }
    if (idle) {
        // A plain game loop: wake every frame interval, redraw nothing.
        bool running = true;
        while (running) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 20) && e.type == SDL_QUIT) running = false;
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
