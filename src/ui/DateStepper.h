#pragma once
// DateStepper: a date picked by steps. Three numbers side by side (day,
// month, year), each with an arrow above that adds one and an arrow below
// that takes one away. There is no typing and no wrap-around: at a bound the
// arrow does nothing. The value of each field is the text of its label,
// read back as a leading integer (a text that is not a number reads 0).
//
// Bounds: day 1-31 (not checked against the month: 31 February is picked as
// it stands and normalised by whoever turns it into a date), month 1-12,
// year kFirstYear to the current year (and never past kLastYear).
//
//   m_stepper.setCurrentYear(today.tm_year + 1900);
//   m_stepper.setDate(15, 2, 2016);
//   float y = ...;                       // e.g. from m_stepper.numberHeight()
//   m_stepper.place(*container, *menu, W, y,
//                   [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); });
//   ...
//   case DateStepper::kDayUp ... kYearDown: m_stepper.press(tag); break;
//
// The arrows report to the caller's handler with the tags below, so that the
// screen keeps one button handler; the screen plays the touch sound. An arrow
// held down reports again and again (kRepeatDelay, then every
// kRepeatInterval), so that a far date is not forty taps away.
#include <functional>
#include <memory>

#include "toolkit/Forward.h"

namespace nm {

class DateStepper {
public:
    enum Tag { kDayUp = 0, kDayDown = 1, kMonthUp = 2, kMonthDown = 3, kYearUp = 4, kYearDown = 5 };
    static constexpr float kFontSize = 50;
    static constexpr float kArrowOffset = 100;  // arrow centres above and below the numbers
    static constexpr float kArrowScale = 0.8f;
    // A held arrow steps again after this long, then at this interval.
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.1f;
    // Dates are stored as 32-bit seconds of local midnight, which hold 14
    // December 1901 to 18 January 2038: the first full year, and the last
    // year whose dates keep a due date 294 days later inside the range.
    static constexpr int kFirstYear = 1902;
    static constexpr int kLastYear = 2036;

    // The value after pressing the arrow `tag` on a field showing `value`,
    // or `value` itself when the arrow is at its bound.
    static int stepped(int tag, int value, int currentYear);

    // Its numbers and arrows are made with `runtime`.
    explicit DateStepper(tk::Runtime& runtime);

    void setCurrentYear(int year) { m_currentYear = year; }
    // Shows the three numbers as given ("%d"); no bounds are applied.
    void setDate(int day, int month, int year);
    // Applies one arrow press (tags kDayUp … kYearDown; others are ignored).
    void press(int tag);

    int day() const;
    int month() const;
    int year() const;

    // The rendered height of one number, for placing the picker.
    float numberHeight() const;
    // Adds the numbers to `parent` at height y, centred at 0.25, 0.5 and
    // 0.75 × width, and the six arrows to `menu`. Arrow images that cannot
    // be loaded are left out.
    void place(tk::Node& parent, tk::Menu& menu, float width, float y,
               const std::function<void(tk::MenuItem&)>& onArrow);

    const std::shared_ptr<tk::Label>& label(int field) const { return m_labels[field]; }

private:
    tk::Runtime* m_runtime;
    int valueOf(int field) const;

    std::shared_ptr<tk::Label> m_labels[3];  // day, month, year
    int m_currentYear = 1;
};

}  // namespace nm
