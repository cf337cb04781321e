#pragma once
// ContractionLayer: the contraction timer. One big round button starts a
// contraction and stops it; the screen shows how long the running one has
// lasted, and for the contractions of the current session each one's length
// and the time since the one before, newest first; the averages of the last
// hour; the 5-1-1 notice when contractions have come about five minutes
// apart and lasted about a minute for an hour; and, always, the line to call
// the maternity unit at once for bleeding, waters breaking or constant pain.
// Rules and the stored form in Contractions.h.
//
// Every start and stop is stored at once, a running contraction included:
// leaving the screen mid-contraction and coming back finds it still running.
// The back key leaves for home.
//
// Threading: UI thread only.
#include <memory>
#include <vector>

#include "model/Contractions.h"
#include "screens/tools/ToolLayout.h"
#include "context/Screen.h"

namespace tk {
class Label;
class Menu;
}  // namespace tk

namespace nm {

class ContractionLayer : public ScreenOf<ContractionLayer, "ContractionLayer"> {
public:
    enum Tag { kBig = 1 };
    static constexpr std::size_t kShownContractions = 6;

    bool init() override;

    void addControlFirst() override;
    // Each press plays the touch sound first.
    void onButtonTouch(int tag);

    const std::vector<ContractionSession>& sessions() const { return m_sessions; }

private:
    void addControls(tk::Menu& menu);
    void addInfo();
    // Everything shown, from the sessions and the clock.
    void refresh();

    ToolLayout m_layout;
    std::vector<ContractionSession> m_sessions;
    // The big button's caption: in its middle while no contraction runs,
    // above the running time while one does.
    float m_captionIdleY = 0, m_captionRunningY = 0;
    std::shared_ptr<tk::Label> m_bigCaption, m_running, m_hourCount, m_hourLength, m_hourGap, m_notice;
    ToolList m_list;  // the last contractions, newest first
};

}  // namespace nm
