#pragma once
// PassLogin: the first scene of every start. Without a stored passcode it
// hands over to the home screen as soon as its entry has finished; with one
// it asks for the passcode and opens the home screen only for the right one.
// Enter in the box unlocks as the login button does. A wrong passcode shows
// a line in the alert colour, empties the box and keeps the typing in it;
// there is no limit on attempts. The back key asks the host to leave the
// application.
//
// The passcode box takes at most kPasscodeLength digits and shows dots; the
// text is checked as text (CheckPasscode), so "007" is not "7".
#include <memory>

#include "context/Screen.h"
#include "ui/LayoutFrame.h"

namespace tk {
class EditBox;
class Label;
}  // namespace tk

namespace nm {

class PassLogin : public ScreenOf<PassLogin, "PassLogin"> {
public:
    enum Tag { kClose = 0, kLogin = 1 };
    static constexpr int kPasscodeLength = 6;


    bool init() override;
    void onEnterTransitionDidFinish() override;
    // The lock's controls (only built when a passcode is stored).
    void addControlFirst() override;
    void onButtonTouch(int tag);


protected:
    // Claims and swallows every touch; the typing stays in the passcode box
    // (the only thing the screen asks for), so that digits and Enter on a
    // keyboard work after a click anywhere.
    bool touchBegan(tk::Touch&) override;

private:
    LayoutFrame m_frame;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::EditBox> m_passBox;
    std::shared_ptr<tk::Label> m_wrongLabel;
};

}  // namespace nm
