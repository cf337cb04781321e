#pragma once
// GameStart: the first-run setup. Shown while no pregnancy start is stored
// (first use, and after the data were deleted). The user picks one date with
// the stepper and one of its two readings, the options labelled "duedate"
// (selected at first) and "LbStartDate". Confirm stores the start and due
// instants that reading gives (pregnancyInstantsFor) and opens the home
// screen. No slide-out menu; the back key asks the host
// to leave, and nothing is stored until confirm.
//
// The picker starts one month before today (31 March shows 3 March, as the
// C library normalises 31 February).
#include <optional>
#include <memory>

#include "context/Screen.h"
#include "model/Pregnancy.h"
#include "ui/DateStepper.h"
#include "ui/LayoutFrame.h"

namespace tk {
class MenuItemSprite;
}

namespace nm {

class GameStart : public ScreenOf<GameStart, "GameStart"> {
public:
    // 0-5 are the stepper's arrows (DateStepper::Tag).
    enum Tag { kConfirm = 6, kStartDateOption = 7, kDueDateOption = 8 };


    bool init() override;
    void addControlFirst();
    void onButtonTouch(int tag);

    // True while the "duedate" option is selected.
    bool isDueDateMode() const { return m_option == SetupOption::DueDate; }
    const DateStepper& stepper() const { return *m_stepper; }


private:
    void selectOption(SetupOption option);
    void confirm();

    LayoutFrame m_frame;
    std::optional<DateStepper> m_stepper;  // made with the screen's context in init
    SetupOption m_option = SetupOption::DueDate;
    std::shared_ptr<tk::MenuItemSprite> m_dueDateButton, m_startDateButton;
};

}  // namespace nm
