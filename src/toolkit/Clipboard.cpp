#include "toolkit/Clipboard.h"

#include <SDL.h>

namespace tk {
namespace {

// SDL's clipboard needs its video system (on X11 a window to own the
// selection); the offscreen surfaces of tests and headless runs have none.
bool systemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void Clipboard::setText(const std::string& utf8) {
    if (systemClipboard() && SDL_SetClipboardText(utf8.c_str()) == 0) return;
    m_own = utf8;
}

std::string Clipboard::text() const {
    if (!systemClipboard()) return m_own;
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

}  // namespace tk
