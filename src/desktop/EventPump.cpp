#include "desktop/EventPump.h"

#include <SDL.h>

#include <algorithm>

#include "app/AppEntry.h"
#include "toolkit/Director.h"

namespace nm::desktop {

tk::KeyCode editingKey(const SDL_Keysym& key) {
    const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;  // Ctrl, or Cmd on a Mac keyboard
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
        case SDLK_BACKSPACE: return tk::KeyCode::Backspace;
        case SDLK_DELETE: return shift ? tk::KeyCode::Cut : tk::KeyCode::Delete;
        case SDLK_INSERT:
            if (shift) return tk::KeyCode::Paste;
            return command ? tk::KeyCode::Copy : tk::KeyCode::Other;
        case SDLK_LEFT: return tk::KeyCode::Left;
        case SDLK_RIGHT: return tk::KeyCode::Right;
        case SDLK_HOME: return tk::KeyCode::Home;
        case SDLK_END: return tk::KeyCode::End;
        case SDLK_a: return command ? tk::KeyCode::SelectAll : tk::KeyCode::Other;
        case SDLK_c: return command ? tk::KeyCode::Copy : tk::KeyCode::Other;
        case SDLK_x: return command ? tk::KeyCode::Cut : tk::KeyCode::Other;
        case SDLK_v: return command ? tk::KeyCode::Paste : tk::KeyCode::Other;
        case SDLK_TAB: return shift ? tk::KeyCode::BackTab : tk::KeyCode::Tab;
        default: return tk::KeyCode::Other;
    }
}

void EventPump::handle(const SDL_Event& e, bool& running) {
    tk::Director& d = m_director;
    // Window coordinates are in screen points, the surface in pixels.
    float ratio = 1;
    if (d.window()) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(d.window(), &ww, &wh);
        ratio = float(d.pixelWidth()) / float(std::max(1, ww));
    }
    switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                m_pointer = d.pixelsToDesign(e.button.x * ratio, e.button.y * ratio);
                d.touchBegan(m_pointer);
            }
            break;
        case SDL_MOUSEMOTION:
            m_pointer = d.pixelsToDesign(e.motion.x * ratio, e.motion.y * ratio);
            if (e.motion.state & SDL_BUTTON_LMASK) d.touchMoved(m_pointer);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                d.touchEnded(d.pixelsToDesign(e.button.x * ratio, e.button.y * ratio));
            break;
        case SDL_MOUSEWHEEL: d.scrollWheel(m_pointer, e.wheel.preciseY); break;
        case SDL_KEYDOWN:
            if (tk::KeyCode key = editingKey(e.key.keysym); key != tk::KeyCode::Other) d.keyPressed(key);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) d.keyReleased(tk::KeyCode::Back);
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) d.keyReleased(tk::KeyCode::Enter);
            break;
        case SDL_TEXTINPUT: d.textInput(e.text.text); break;
        case SDL_TEXTEDITING: d.textEditing(e.edit.text, e.edit.start); break;
        case SDL_TEXTEDITING_EXT:
            d.textEditing(e.editExt.text ? e.editExt.text : "", e.editExt.start);
            SDL_free(e.editExt.text);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) m_app.applicationDidEnterBackground();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) m_app.applicationWillEnterForeground();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) d.requestRedraw();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) d.surfaceResized();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && onFocusGained) onFocusGained();
            break;
        case SDL_APP_WILLENTERBACKGROUND: m_app.applicationDidEnterBackground(); break;
        case SDL_APP_WILLENTERFOREGROUND: m_app.applicationWillEnterForeground(); break;
        default: break;
    }
}

}  // namespace nm::desktop
