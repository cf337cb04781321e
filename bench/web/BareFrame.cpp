// The benchmark's yardstick: a bare SDL2 page that opens a window like the
// app's, draws one frame and says so, built with the app's link flags
// (bench/web/CMakeLists.txt), so that the ratio shows what the app adds.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

EM_JS(void, nm_bare_first_frame, (), { if (Module.nmFirstFrame) Module.nmFirstFrame(); });

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    double w = 390, h = 844;
    emscripten_get_element_css_size("#canvas", &w, &h);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(w), int(h),
                                          SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 248, 239, 232, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    nm_bare_first_frame();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        emscripten_sleep(10);
    }
}
