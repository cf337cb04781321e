#pragma once
// Input as the screens see it: one touch at a time and the back key.
//
// Touches arrive in design units. Dispatch of a new touch walks the running
// scene from the topmost node down; every touch listener whose node is
// running and visible is offered the touch in turn, and a listener that
// claims it (its began handler returns true) receives the moves and the end.
// A claiming listener that swallows stops the offer there; one that does not
// lets the nodes below claim the same touch too (rows inside a scroll view).
// A claimer that decides, while the finger moves, that the touch is its
// alone (a scroll view starting to scroll, a screen being dragged) calls
// `takeOver()`: every other claimer then gets a cancel and nothing more.
//
// Keys are offered to the key listeners topmost first; the first one that
// handles the key (returns true) ends the offer, so a panel that closes on
// the back key keeps the screen beneath from also acting on it.
#include <functional>

#include "toolkit/Geometry.h"

namespace tk {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch {
public:
    int id = 0;
    Vec2 location;       // now
    Vec2 previous;       // at the last event
    Vec2 start;          // where the finger went down
    Vec2 delta() const { return location - previous; }

    // From a moved handler: the touch belongs to the caller alone from now on.
    void takeOver() { m_takeOver = true; }

private:
    friend class Director;
    bool m_takeOver = false;
};

struct TouchListener {
    std::function<bool(Touch&)> onBegan;  // return true to claim the touch
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallow = false;
    bool enabled = true;
};

// Back and Enter are released keys that listeners see (Enter only while a
// message box is up). The rest are editing keys: a focused edit box takes
// them as they are pressed (and repeated), and no listener sees them. A host
// maps its own shortcuts to the four commands (Ctrl+A, Ctrl+C, Ctrl+X,
// Ctrl+V on a desktop).
enum class KeyCode {
    Back, Enter, Backspace, Other,
    Delete, Left, Right, Home, End,
    SelectAll, Copy, Cut, Paste,
    Tab, BackTab,  // to the next field, and (Shift+Tab) back
};

// Receives key releases (in practice the back key: Escape on a desktop, and
// Enter while a message box is up). Returns true when it handled the key.
struct KeyListener {
    std::function<bool(KeyCode)> onReleased;
};

}  // namespace tk
