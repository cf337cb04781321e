#pragma once
// FastCode: the application's one utility object, kept by the application
// context for as long as the app runs. It carries the calendar arithmetic,
// the text and input helpers, the press timer that tells taps from drags,
// and the slide-out menu that the main screens carry. The rules themselves
// live in model/ (Calendar.h, TextRules.h); FastCode shows them to the
// screens under the names they know.
//
//   FastCode& fc = ctx.fastCode();                      // the context's
//   auto months = fc.getCalender(2016);                 // "4,31", "0,29", ...
//   label->setText(LocalizedString(ctx, fc.GetDayofWeek(0, true, false)));   // "Mon"
//   std::string shown = fc.LimitedStr(note, 25);
//
// Calendar functions work on plain numbers: month 1-12, full year. Weekday
// numbers are Sunday-first (0 Sunday … 6 Saturday, as the C library) or
// Monday-first (0 Monday … 6 Sunday); each function says which. The names
// returned are fixed English words, keys for LocalizedString.
//
// Threading: UI thread only (the press timer is not locked).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Geometry.h"

namespace tk {
class Layer;
class Node;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class AppContext;

class FastCode {
public:
    explicit FastCode(AppContext& ctx) : m_ctx(ctx) {}
    // The context it belongs to (its menu is built with it).
    AppContext& ctx() const { return m_ctx; }
    FastCode(const FastCode&) = delete;
    FastCode& operator=(const FastCode&) = delete;

    // --- Calendar arithmetic ---

    // Sunday-first weekday of 1 January of `year` (Gregorian).
    static int firstDayofNewYearAndMonth(int year);
    // Days in `month` (1-12) of `year`, by the Gregorian rules (February
    // 1900 and 2100 have 28). Any other month is returned unchanged.
    static int numOfDaysInAMonth(int month, int year);
    // Twelve texts "%d,%d", January first: the Monday-first weekday of the
    // month's first day and the month's number of days.
    static std::vector<std::string> getCalender(int year);
    // Weekday name of `index` 0-6 (Monday-first when `mondayFirst`, else
    // Sunday-first): "Monday" … or "Mon" …; "" for an index outside 0-6.
    static const char* GetDayofWeek(int index, bool mondayFirst, bool full);
    // "January" … "December" for 1-12; "" otherwise.
    static const char* GetMonthOfYear(int month);
    // The 42 cells of a month grid, row by row: row r = 1…6, column c = 1…7
    // at (origin.x + c·step.x, origin.y − r·step.y); index 7(r−1)+(c−1).
    static std::vector<tk::Vec2> GetNumberCalenderPosition(tk::Vec2 origin, tk::Vec2 step);
    // end − start in seconds, or 0 when that is negative.
    static int getRemainTime(int start, int end);

    // --- Text and input helpers (rules in TextRules.h) ---

    // True for a byte of 0x80 or above.
    static bool invalidCharAscii(char byte);
    // True unless the byte is a digit, ',' or '.'.
    static bool invalidCharNumber(char byte);
    // The text without the bytes that are not part of a valid UTF-8
    // character; Vietnamese letters are kept.
    static std::string GetValidChar(std::string_view text);
    // A number text with exactly two decimals ("36.6" → "36.60").
    static std::string GetValidCharNumber(std::string_view text);
    // At most n bytes, never cutting a character in two.
    static std::string LimitedStr(std::string_view text, int n);
    // Wrapped at white space to lines of at most n bytes where possible.
    static std::string AddBreakLine(std::string text, int n);
    // The chat screen's line estimate.
    static int CountStr(std::string_view text, std::string_view pattern);

    // --- Press timer ---
    // Screens schedule CountBegin every kPressTick seconds while a finger is
    // down on a control, unschedule it on lift and read EndCount: a press
    // shorter than kTapLimit is a tap.
    static constexpr float kPressTick = 0.1f;
    static constexpr float kTapLimit = 0.2f;

    // Adds one tick of 0.1 s (the elapsed time passed by the scheduler is
    // ignored: each call is one tick).
    void CountBegin(float elapsed);
    // The timer's value in seconds (0 if negative); resets it to 0.
    float EndCount();
    static bool isTap(float pressSeconds) { return pressSeconds < kTapLimit; }
    // The whole tap rule for a control's touch phases, the one way screens
    // use the timer: a press begins a fresh count (ticking on `owner`, so it
    // stops with the screen), and ends as a tap when it was short; a cancel
    // (a scroll took the touch) stops it. True only for the Ended phase of a
    // tap.
    bool pressIsTap(tk::Node& owner, tk::TouchPhase phase);

    // True with probability percentage / 100, drawn from the C library's
    // 48-bit generator (seed it with srand48 for repeatable draws).
    static bool PcRandom(float percentage);

    // --- Slide-out menu (FastCodeMenu.cpp) ---
    // Two corner buttons: the left one slides a navigation drawer in from
    // the left edge, the right one a rate/share drawer from the right edge.
    // A corner button pressed while a drawer is open only closes, so at most
    // one drawer is ever open.
    //
    //   addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);
    //   // the screen's touch listener closes it (Screen::touchBegan does)
    enum MenuTag {
        kMenuNote = 0,      // today's day note
        kMenuChart = 1,
        kMenuSettings = 2,
        kMenuChat = 3,
        kMenuLeftCorner = 4,
        kMenuRightCorner = 5,
        kMenuRate = 6,      // the store page (setting StoreUrl)
        kMenuShare = 7,     // the host's share of the app link
        kMenuHome = 8,
        // Beyond the first nine, clear of the tags the screens use.
        kMenuKick = 60,         // the kick counter
        kMenuContractions = 61, // the contraction timer

        kMenuReminders = 41,  // apart from the screens' own small tags (a drawer button is always in the tree)
    };
    static constexpr float kDrawerOpenSeconds = 0.3f;
    static constexpr float kDrawerCloseSeconds = 0.2f;
    // How far outside the screen edge a closed drawer is parked.
    static constexpr float kDrawerPark = 400;

    // A new menu layer for a screen of `visible` size (design units), to be
    // added above the screen's content. The drawers it holds become the ones
    // this object opens and closes (the previous screen's are forgotten),
    // and no drawer is open. While a drawer is open, any touch that begins
    // outside it and outside the corner buttons closes it (and goes on to
    // whatever it touched). Images that cannot be loaded are left out.
    std::shared_ptr<tk::Layer> GetMnLayer(tk::Size visible);
    // Slides back whichever drawer is open; nothing when none is.
    void CloseMnLayer();
    // Every menu button reports here with its tag (no touch sound). A
    // destination whose screen does not exist does nothing.
    void onButtonTouch(int tag);
    bool isMenuOpen() const { return m_menuOpen; }

private:
    void openDrawer(const std::weak_ptr<tk::Node>& drawer, float parkedX);

    AppContext& m_ctx;
    float m_pressTimer = 0;

    tk::Size m_menuSize;
    std::weak_ptr<tk::Node> m_leftDrawer, m_rightDrawer;  // owned by the menu layer
    bool m_menuOpen = false;
};

}  // namespace nm
