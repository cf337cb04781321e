#pragma once
// Input as the screens see it: one touch at a time and the back key.
//
// Touches arrive in design units. Dispatch of a new touch walks the running
// scene from the topmost node down; every touch listener whose node is
// running and visible is offered the touch in turn, and a listener that
// claims it (its began handler returns true) receives the moves and the end.
// A claiming listener that swallows stops the offer there; one that does not
// lets the nodes below claim the same touch too (rows inside a scroll view).
#include <functional>

#include "toolkit/Geometry.h"

namespace tk {

struct Touch {
    int id = 0;
    Vec2 location;       // now
    Vec2 previous;       // at the last event
    Vec2 start;          // where the finger went down
    Vec2 delta() const { return location - previous; }
};

struct TouchListener {
    std::function<bool(Touch&)> onBegan;  // return true to claim the touch
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallow = false;
    bool enabled = true;
};

enum class KeyCode { Back, Enter, Backspace, Other };

// Receives key releases (in practice the back key: Escape on a desktop).
struct KeyListener {
    std::function<void(KeyCode)> onReleased;
};

}  // namespace tk
