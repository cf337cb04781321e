#pragma once
// MainScreen: the home screen. From the top: the countdown to the due date,
// the reminder strip with today's date, the week's guidance (stage, two
// texts about the week, from week 5 a food tip), then a month calendar that
// the user pages through with two arrows. Days with a record are marked
// (whatever the year of the record), with a small dot under the number for
// each kind of note the day holds (NoteKinds.h); today is ringed; a tap on
// any day cell, also a grey one of the month before or after, opens that
// day's note.
// The whole content follows a vertical drag, between two limits. The
// slide-out menu sits above it all.
//
// Building the screen stores "ad" = true and hides the banner (only hides it
// while no pregnancy start is stored: the setup clears the flag anyway). Once
// its entry has finished it sends the user to the first-run setup while no
// pregnancy start is stored, and otherwise builds its controls. Every visit starts at
// today's month; nothing is updated while the screen stays up.
//
// "Now" comes from Clock (tests fix it). Layout is in design units of the
// screen's LayoutFrame (the visible area on a portrait phone).
#include <bitset>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "context/Screen.h"
#include "model/CalendarMarks.h"
#include "model/Reminders.h"
#include "ui/LayoutFrame.h"

namespace tk {
class Button;
class Label;
class Menu;
class Sprite;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class MainScreen : public ScreenOf<MainScreen, "MainScreen"> {
public:
    enum Tag { kNextMonth = 0, kPreviousMonth = 1 };
    // Day cells: the day itself for the shown month, kLeadingCell + day for
    // the month before, kTrailingCell + day for the month after. The page of
    // month m (1-12) is tagged kPageTag + m.
    static constexpr int kLeadingCell = 100;
    static constexpr int kTrailingCell = 1000;
    static constexpr int kPageTag = 100;
    // The content may be pulled down to kDragFloor and pushed up to
    // kDragCeiling × the frame's height; past them it is set just inside.
    static constexpr float kDragFloor = -100;
    static constexpr float kDragCeiling = 1.1f;
    // A finger that moves farther than this from where it went down is
    // dragging: the day cell under it no longer counts the touch as a tap.
    static constexpr float kDragSlop = 12;


    bool init() override;
    void onEnterTransitionDidFinish() override;

    void addControlFirst() override;
    // Month table and grid for the displayed year, the recorded days, then
    // the displayed month.
    void AddCalender();
    // Replaces the month page with that of `month` (1-12) of the displayed year.
    void AddCalenderM(int month);
    // Reloads the recorded days from the index.
    void getEvents();
    // The marker image for a recorded day of that day and month, or null.
    const char* checkEvent(int day, int month) const;
    // A tap on the day cell tagged `tag`: opens that day's note.
    void onCalenderTouch(int tag);
    // The month arrows.
    void onButtonTouch(int tag);

    // The banner and guidance above the calendar (MainScreenBanner.cpp).
    void AddTopLbBanner();
    void getDayEvents();
    // From week 24 on: the way to the kick counter, a chip on the "Reminder"
    // strip at `x` (MainScreenTools.cpp).
    bool showsKickEntry();
    void addKickEntry(float stripY, float x);
    static constexpr int kKickWeek = 24;
    static constexpr float kStripSlot = 84;  // one chip's room on the strip

    // The card of the week under the guidance (WeekCard.cpp).
    void addWeekCard();
    // The next reminder on the "Reminder" strip with the bell that opens the
    // reminders, and the appointment marks of a month page (HomeReminders.cpp).
    void addReminderLine(float stripY);
    void markAppointments(tk::Layer& page, int month, int firstCell);

    int displayedMonth() const { return m_month; }  // 1-12
    int displayedYear() const { return m_year; }    // full year
    const std::shared_ptr<tk::Layer>& container() const { return m_container; }
    const std::vector<tk::Vec2>& grid() const { return m_grid; }
    const LayoutFrame& frame() const { return m_frame; }
    // The height below the last guidance line (frame units).
    int runningY() const { return m_runningY; }
    // The bottom of the week's card (frame units).
    float weekCardBottom() const { return m_weekCardBottom; }


protected:
    bool touchBegan(tk::Touch& touch) override;
    void touchMoved(tk::Touch& touch) override;
    bool scrollWheel(tk::Vec2 world, float dy) override;

private:
    std::string monthTitleText() const;
    void fitMonthTitle();
    struct DayOfMonth {
        int day, month;  // month 1-12, or 0 and 13 next to the year's ends (none marked)
    };
    void addDayCell(tk::Layer& page, int tag, int gridIndex, int number, DayOfMonth day, float fontSize,
                    std::uint8_t numberOpacity);
    // One dot per kind of note the day holds, named "dot.<kind>" and tagged
    // as the cell.
    void addKindDots(tk::Layer& page, int tag, tk::Vec2 centre, NoteKinds kinds, std::uint8_t opacity);
    // What each dot means, its first line centred at `y` (frame units).
    void addKindLegend(float y);
    void onCellTouch(tk::Button& cell, tk::TouchPhase phase);
    void moveContainerBy(float dy);

    LayoutFrame m_frame;
    std::tm m_today{};
    int m_month = 1, m_year = 1970;
    int m_todayMonth = 1, m_todayYear = 1970;
    std::vector<std::string> m_monthTable;
    std::vector<tk::Vec2> m_grid;
    CalendarMarks m_marks;
    std::vector<std::string> m_indexKeys;
    std::bitset<13> m_kindsRead;  // the months (1-12) whose kinds are in m_marks
    std::vector<Appointment> m_appointments;

    std::shared_ptr<tk::Layer> m_container;
    std::shared_ptr<tk::Menu> m_menu;
    std::shared_ptr<tk::Label> m_monthTitle;
    float m_titleY = 0, m_titleHeight = 0;
    float m_sheetScale = 1;  // the calendar sheet's, which the weekend washes share
    float m_titleRoom = 0;   // between the month arrows
    std::shared_ptr<tk::Sprite> m_sheet;

    // Banner and guidance.
    std::shared_ptr<tk::Label> m_countdown;
    std::shared_ptr<tk::Label> m_guidance[5];  // stage, week text, week note, food heading, food text
    std::shared_ptr<tk::Node> m_bullets[5];    // the bullet beside each
    int m_y1 = 0;
    float m_weekCardBottom = 1e9f;   // none while the card could not be made
    float m_notePanelBottom = 1e9f;  // the guidance panel's foot (none while its image is missing)
    std::shared_ptr<tk::Node> m_notePanel;  // the guidance panel's picture
    int m_runningY = 0;

    bool m_dragging = false;
};

}  // namespace nm
