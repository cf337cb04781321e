#pragma once
// KickLayer: the kick counter. One big round button starts a session and
// then counts a movement with every tap; the stop button under it ends the
// session, which is kept with its day (KickSessions.h). The screen shows the
// count and the time taken, the last sessions, a check box "the baby moves
// less than usual" and a plain line under it that, once she ticks the box,
// tells her to call her maternity unit now. It says nothing beyond that.
// The box marks the running session, or between sessions the last one kept
// (and shows that one's mark when the screen opens); a new session starts
// unmarked.
//
// Reached from the slide-out menu and, from week 24 on, from home. The back
// key leaves for home; leaving while a session runs stops and keeps it, so
// no count is lost.
//
// Time is the context's clock, read when she taps and once a second while a
// session runs.
//
// Threading: UI thread only.
#include <memory>
#include <vector>

#include "model/KickSessions.h"
#include "screens/tools/ToolLayout.h"
#include "context/Screen.h"

namespace tk {
class Label;
class Layer;
class Menu;
}  // namespace tk

namespace nm {

class MyMenuItemSprite;

class KickLayer : public ScreenOf<KickLayer, "KickLayer"> {
public:
    enum Tag { kBig = 1, kStop = 2, kLess = 3 };
    // How many of the last sessions are listed.
    static constexpr std::size_t kShownSessions = 5;

    bool init() override;
    void onExit() override;

    void addControlFirst() override;
    // Each press plays the touch sound first.
    void onButtonTouch(int tag);

    const KickCounter& counter() const { return m_counter; }
    bool marksLessThanUsual() const { return m_less; }

private:
    void addControls(tk::Menu& menu);
    void addInfo(tk::Menu& menu);
    void stopAndKeep();
    void setLess(bool less);
    void showCounter();
    void showSessions();

    ToolLayout m_layout;
    KickCounter m_counter;
    bool m_less = false;
    std::shared_ptr<tk::Label> m_count, m_elapsed, m_bigCaption, m_line;
    std::shared_ptr<tk::Layer> m_stopLayer;
    std::shared_ptr<MyMenuItemSprite> m_lessBox;
    ToolList m_sessions;  // the last sessions, newest first
};

}  // namespace nm
