#pragma once
// ReminderLayer: the reminders screen, reached from the slide-out menu and
// from the bell on home's "Reminder" strip. From the top, under the menu's
// corner buttons: a title bar with the way home, the daily tablet reminder
// (a check to switch it on or off and the time of day, hours and minutes
// each with an arrow up and down), then the appointments still to come,
// soonest first, each a row with its day, time and title and a button that
// removes it (after asking); the rows scroll when more than fit. The "+"
// beside the heading opens the
// appointment panel for a new one; a tap on a row opens it for that one.
//
// The panel (a SettingsPanel): the day (DateStepper), the time, a title box
// and Save / Close. Saving checks that the day exists (31 April does not),
// cleans the title and writes the whole list at once.
//
// Every change is stored at once (Settings.h: "appointments",
// "tabletReminder"); the home screen shows the next reminder and marks the
// appointment days when it is built again. Back closes the panel, or leaves
// for home. Layout is in the screen's LayoutFrame (the panel in the visible
// size, as the settings panels are); no adverts are asked for here.
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "model/Reminders.h"
#include "ui/DateStepper.h"
#include "ui/LayoutFrame.h"
#include "context/Screen.h"

namespace tk {
class Button;
class EditBox;
class Label;
class Menu;
class MenuItem;
class ScrollView;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class SettingsPanel;

class ReminderLayer : public ScreenOf<ReminderLayer, "ReminderLayer"> {
public:
    enum Tag {
        kBack = 1,           // title bar: home
        kTabletSwitch = 2,   // the tablet reminder's check
        kAdd = 3,            // a new appointment
        kHourUp = 4, kHourDown = 5, kMinuteUp = 6, kMinuteDown = 7,           // the tablet's time
        kFormHourUp = 8, kFormHourDown = 9, kFormMinuteUp = 10, kFormMinuteDown = 11,  // the panel's time
        kSave = 12,
        kClose = 13,
        kRowBase = 100,      // kRowBase + i: the i-th row shown (tap: change it)
        kRemoveBase = 200,   // kRemoveBase + i: remove the i-th row shown
    };
    static constexpr int kMinuteStep = 5;


    bool init() override;
    void onEnterTransitionDidFinish() override;
    void addControlFirst();
    void onButtonTouch(int tag);

    // The appointments shown (those from today on, soonest first) and
    // whether the panel is open.
    const std::vector<Appointment>& shownAppointments() const { return m_shown; }
    bool panelOpen() const;

    // The next value of a time field after an arrow: hours wrap 0-23,
    // minutes step by kMinuteStep and wrap 0-55 (a minute off the step goes
    // to the step's next or previous mark).
    static int steppedHour(int hour, int delta);
    static int steppedMinute(int minute, int delta);


protected:
    void closeLayer() override;

private:
    void buildTitleBar(tk::Node& content, float barY);
    void buildTablet(float top);
    void buildAppointments(float top);
    void fillRows();
    void AddAppointmentLA();
    void openPanel(int shownIndex);  // -1: a new appointment
    void save();
    void askRemove(int shownIndex);
    void showTablet();
    void onRowTouch(tk::Button& row, tk::TouchPhase phase);

    LayoutFrame m_frame;
    bool m_built = false;
    std::shared_ptr<tk::Layer> m_content;  // everything but the panel
    std::shared_ptr<tk::Menu> m_menu;
    std::shared_ptr<tk::ScrollView> m_rows;  // the appointment rows, rebuilt after each change
    std::shared_ptr<tk::Menu> m_rowMenu;
    std::shared_ptr<tk::Button> m_tabletSwitch;
    std::shared_ptr<tk::Label> m_tabletHour, m_tabletMinute;
    float m_rowsTop = 0;

    std::vector<Appointment> m_all;    // as stored
    std::vector<Appointment> m_shown;  // from today on
    TabletReminder m_tablet;

    std::shared_ptr<SettingsPanel> m_panel;
    // Made with the screen's context when the form first opens.
    std::optional<DateStepper> m_date;
    std::shared_ptr<tk::Label> m_formHour, m_formMinute;
    std::shared_ptr<tk::EditBox> m_titleBox;
    int m_editing = -1;  // index into m_all of the appointment being changed, or -1
};

}  // namespace nm
