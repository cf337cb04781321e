#pragma once
// Theme: the fonts and colours of every screen, by role, in one place. The
// screens name a role (theme::kText, theme::font::kUi); the shades and the
// files behind the names are decided here.
//
// One family: plum, rose and cream, with sage as the one accent. The images
// are drawn in the same shades: tools/assets/make_images.py reads this file
// (every `kName{r, g, b}` and `kName = kOther` line below), so change a shade
// here and run the script, and the screens and their pictures move together.
//
// Every text role meets a contrast of at least 4.5 : 1 (WCAG) on what the
// screens draw it over; tests/screens/ContrastTest.cpp measures each text of
// each screen against the pixels behind it. The bars that carry both white
// and black titles (banner2, bannerBT, see make_images.py) sit in the narrow
// band of luminance where pure white and pure black both reach 4.5 : 1; that
// is why "black" is black.
//
// The font names are the file names the screens are written against; the
// files are ours (assets/fonts, licences beside them). "UVNCatBienNhe_R.TTF"
// is the same face as ".ttf" under a second spelling, shipped for callers
// that spell it so; our screens use the one below.
#include "toolkit/Geometry.h"

namespace nm::theme {

// One type family on every screen: Quicksand, whose Medium carries every
// text and whose Bold is the one display face (the countdown). The chart
// labels once had a face of their own beside two others, and three faces on
// one screen read as clutter; the chart speaks the family's Medium too.
namespace font {
inline constexpr char kUi[] = "UVNCatBienNhe_R.ttf";      // every text of the screens (Quicksand Medium)
inline constexpr char kDisplay[] = "UTMTimesBold.ttf";    // the countdown (Quicksand Bold)
inline constexpr char kChart[] = "UVNCatBienNhe_R.ttf";   // chart labels: the text face
// What a label falls back to when its font cannot be found: the text face,
// so that a misnamed font still draws in the family.
inline constexpr char kFallback[] = "UVNCatBienNhe_R.ttf";
}  // namespace font

// The family's shades, light to dark within each line.
namespace palette {
inline constexpr tk::Color3B kWhite{255, 255, 255};
inline constexpr tk::Color3B kIvory{255, 251, 245};
inline constexpr tk::Color3B kCream{253, 244, 232};
inline constexpr tk::Color3B kCreamWarm{255, 226, 206};   // the warm end of the grounds
inline constexpr tk::Color3B kBlush{250, 226, 228};
inline constexpr tk::Color3B kRoseLight{247, 205, 211};
inline constexpr tk::Color3B kRosePale{244, 182, 196};    // filled buttons under black captions
inline constexpr tk::Color3B kRose{226, 118, 138};
inline constexpr tk::Color3B kRoseDeep{196, 84, 112};
inline constexpr tk::Color3B kRoseMid{184, 84, 118};      // bars under white or black titles (L 0.18)
inline constexpr tk::Color3B kRoseInk{172, 30, 70};       // the "red" of texts
inline constexpr tk::Color3B kOrchidInk{150, 40, 120};    // the "magenta" of texts
inline constexpr tk::Color3B kPlumSoft{128, 62, 108};
inline constexpr tk::Color3B kPlum{92, 42, 82};
inline constexpr tk::Color3B kPlumDeep{72, 36, 64};
inline constexpr tk::Color3B kDusk{70, 66, 148};          // the family's blue
inline constexpr tk::Color3B kApricotInk{172, 78, 34};    // the family's orange
inline constexpr tk::Color3B kLine{232, 206, 204};        // hairlines and rings on light grounds
inline constexpr tk::Color3B kSageLight{214, 230, 210};
inline constexpr tk::Color3B kSage{150, 184, 150};        // the accent
inline constexpr tk::Color3B kSageInk{62, 118, 78};        // the family's green
inline constexpr tk::Color3B kInk{0, 0, 0};
}  // namespace palette

// Colours by role. The words of the screens ("black", "red", "blue",
// "orange", "magenta", "white") map to these shades.
inline constexpr tk::Color3B kText = palette::kInk;              // "black": titles, rows, buttons
inline constexpr tk::Color3B kTextOnDark = palette::kWhite;      // "white": on banners and strips
inline constexpr tk::Color3B kAlert = palette::kRoseInk;         // "red": today's line, weekend names
inline constexpr tk::Color3B kCountdown = palette::kDusk;        // "blue": the countdown
inline constexpr tk::Color3B kValue = palette::kApricotInk;      // "orange": a day's values on its rows
inline constexpr tk::Color3B kDescription = palette::kOrchidInk; // "magenta": a setting's description under its title
inline constexpr tk::Color3B kGuidance{46, 46, 46};             // the week's guidance
inline constexpr tk::Color3B kQuiet{98, 76, 92};                // small print (the disclaimer)
inline constexpr tk::Color3B kLetterbox = palette::kPlumDeep;    // the bars beside the app in a reshaped window

// The kinds of note a day holds (model/NoteKinds.h): the dots under a
// noted day's number on the calendar (a heart for intercourse) and the
// accent of the day's dialogs, one hue each so that they part at a glance:
// red, purple, orange, green, blue. Deep enough to stand on the rose of a
// noted day's cell, with the white edge the pictures give them.
inline constexpr tk::Color3B kKindIntercourse = palette::kRoseInk;
inline constexpr tk::Color3B kKindBody = palette::kOrchidInk;        // symptoms, moods
inline constexpr tk::Color3B kKindMeasure = palette::kApricotInk;    // temperature, weight
inline constexpr tk::Color3B kKindMedicine = palette::kSageInk;
inline constexpr tk::Color3B kKindNote = palette::kDusk;

// The wide captioned button (img/bt/btLow.png, drawn white with a rose
// edge) is tinted by its role: the action a panel offers (save, unlock,
// continue) is filled, the way out (close) stays white, and one under a
// white caption is filled dark enough for it.
inline constexpr tk::Color3B kButtonPrimary = palette::kRosePale;
inline constexpr tk::Color3B kButtonSecondary = palette::kWhite;
inline constexpr tk::Color3B kButtonOnDark = palette::kRoseMid;

// The message boxes.
inline constexpr tk::Color3B kBoxPanel = palette::kIvory;
inline constexpr tk::Color3B kBoxTitle = palette::kPlum;
inline constexpr tk::Color3B kBoxText{54, 40, 50};
inline constexpr tk::Color3B kBoxShade = palette::kPlumDeep;

// The chat: her own messages on rose, everyone else's on white, the
// sender's name above theirs in the family's plum.
inline constexpr tk::Color3B kBubbleOwn = palette::kBlush;
inline constexpr tk::Color3B kBubbleOther = palette::kWhite;
inline constexpr tk::Color3B kChatName = palette::kPlum;

}  // namespace nm::theme
