#pragma once
// EventPump: turns SDL's events into the app's input: the left mouse button
// is the finger, the wheel scrolls, Escape (and the Android back key) is the
// back key, the editing keys and shortcuts of a text field go to the focused
// edit box, an input method's composition is shown as it is typed, window
// events pause and resume the app and fit it to a resized window.
#include <functional>

#include "toolkit/Events.h"
#include "toolkit/Geometry.h"

union SDL_Event;
struct SDL_Keysym;

namespace tk {
class Director;
}

namespace nm {
class AppEntry;
}

namespace nm::desktop {

// The edit box's key for a key pressed: Backspace, Delete, the arrows, Home
// and End, Ctrl (or Cmd) with A, C, X, V, and the old Shift+Delete,
// Ctrl+Insert, Shift+Insert; Other for anything else.
tk::KeyCode editingKey(const SDL_Keysym& key);

class EventPump {
public:
    EventPump(tk::Director& director, AppEntry& app) : m_director(director), m_app(app) {}
    // Handles one event; clears `running` when the user closes the window.
    void handle(const SDL_Event& e, bool& running);

    // Called when the window takes the focus (the user comes back to it,
    // perhaps from changing the desktop's appearance).
    std::function<void()> onFocusGained;

private:
    tk::Director& m_director;
    AppEntry& m_app;
    tk::Vec2 m_pointer;  // the last mouse position, for the wheel
};

}  // namespace nm::desktop
