#pragma once
// SignUpLayer: where the user chooses the name her chat messages appear
// under. The chat sends her here while no name is stored; continue stores
// the typed name ("kUserName") and opens the chat, an empty box says
// "wsup". The home button and the back key go home.
//
// Threading: UI thread only.
#include <memory>

#include "ui/LayoutFrame.h"
#include "context/Screen.h"

namespace tk {
class EditBox;
class Layer;
}  // namespace tk

namespace nm {

class SignUpLayer : public ScreenOf<SignUpLayer, "SignUpLayer"> {
public:
    enum Tag { kContinue = 0, kHome = 1 };
    static constexpr int kMaxNameLength = 10;

    bool init() override;

    // The slide-out menu, the header and the name panel. Runs once.
    void addControlFirst() override;
    void AddPassLA();
    void onButtonTouch(int tag);

protected:
    // Claims every touch and does nothing with it.
    bool touchBegan(tk::Touch&) override { return true; }

private:
    LayoutFrame m_frame;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::Layer> m_header;
    std::shared_ptr<tk::EditBox> m_nameBox;
};

}  // namespace nm
