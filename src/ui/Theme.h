#pragma once
// Theme: the fonts and colours of every screen, by role, in one place. The
// screens name a role (theme::kText, theme::font::kUi); the shades and the
// files behind the names are decided here.
//
// Two palettes, light and dark, give every role a shade. The role names the
// screens use are references into the palette in use (theme::use), so a
// screen built after a switch draws in the new one; a screen is built anew
// when the palette changes under it. Pictures with a light ground have dark
// twins under img/dark/ (same names), which the image lookup prefers while
// the dark palette is in use.
//
// One family: plum, rose and cream, with sage as the one accent. The images
// are drawn in the same shades: tools/assets/make_images.py reads this file
// (every `kName{r, g, b}` and `kName = kOther` line below, and the `.kName =`
// lines of the two palettes), so change a shade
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

// The dark palette's grounds and their edges, named after the light shades
// whose places they take in the pictures drawn for it (img/dark/): a card
// that is white by day is kWhite by night. Low in luminance and warm, so that
// the plum and rose of the family still read as one with them.
namespace night {
inline constexpr tk::Color3B kWhite{54, 40, 58};         // cards, rows, edit boxes, chips
inline constexpr tk::Color3B kIvory{27, 20, 31};         // the grounds, top
inline constexpr tk::Color3B kCream{33, 24, 37};
inline constexpr tk::Color3B kCreamWarm{46, 29, 44};     // the warm end of the grounds
inline constexpr tk::Color3B kBlush{50, 31, 48};
inline constexpr tk::Color3B kRoseLight{92, 48, 76};     // soft lights and washes
inline constexpr tk::Color3B kRoseMid{138, 54, 90};      // bars under light titles (L 0.09)
inline constexpr tk::Color3B kRoseMarked{116, 44, 78};   // a noted day's cell
inline constexpr tk::Color3B kLine{92, 68, 94};          // hairlines and rings on dark grounds
inline constexpr tk::Color3B kSageLight{38, 54, 42};
inline constexpr tk::Color3B kGlyph{238, 204, 228};      // glyphs and today's ring on dark chips
}  // namespace night

// Colours by role. The words of the screens ("black", "red", "blue",
// "orange", "magenta", "white") map to these shades: dark ink on the light
// grounds, light ink on the dark ones.
struct Palette {
    tk::Color3B kText;         // "black": titles, rows, buttons
    tk::Color3B kTextOnDark;   // "white": on banners and strips
    tk::Color3B kAlert;        // "red": today's line, weekend names
    tk::Color3B kCountdown;    // "blue": the countdown
    tk::Color3B kValue;        // "orange": a day's values on its rows
    tk::Color3B kDescription;  // "magenta": a setting's description under its title
    tk::Color3B kHeading;      // the family's plum: section headings, the week on its card
    tk::Color3B kGuidance;     // the week's guidance
    tk::Color3B kQuiet;        // small print (the disclaimer)
    tk::Color3B kGround;       // a screen drawn on a plain ground (the first-run setup)
    tk::Color3B kLetterbox;    // the bars beside the app in a reshaped window

    // The kinds of note a day holds (model/NoteKinds.h): the dots under a
    // noted day's number on the calendar (a heart for intercourse) and the
    // accent of the day's dialogs, one hue each so that they part at a
    // glance: red, purple, orange, green, blue. By day deep enough to stand
    // on the rose of a noted day's cell, with the white edge the pictures
    // give them; by night light enough for a dialog's title.
    tk::Color3B kKindIntercourse;
    tk::Color3B kKindBody;      // symptoms, moods
    tk::Color3B kKindMeasure;   // temperature, weight
    tk::Color3B kKindMedicine;
    tk::Color3B kKindNote;

    // The wide captioned button (img/bt/btLow.png, drawn white with a rose
    // edge) is tinted by its role: the action a panel offers (save, unlock,
    // continue) is filled, the way out (close) stays plain, and one under a
    // white caption is filled dark enough for it.
    tk::Color3B kButtonPrimary;
    tk::Color3B kButtonSecondary;
    tk::Color3B kButtonOnDark;

    // The message boxes.
    tk::Color3B kBoxPanel;
    tk::Color3B kBoxTitle;
    tk::Color3B kBoxText;
    tk::Color3B kBoxShade;
    tk::Color3B kBoxEdge;      // the edge of its plain button

    // The chat: her own messages on rose, everyone else's on the card
    // shade, the sender's name above theirs in the family's plum.
    tk::Color3B kBubbleOwn;
    tk::Color3B kBubbleOther;
    tk::Color3B kChatName;
};

// Every text role meets 4.5 : 1 on its grounds in both (ContrastTest runs
// every screen in each).
inline constexpr Palette kLight{
    .kText = palette::kInk,
    .kTextOnDark = palette::kWhite,
    .kAlert = palette::kRoseInk,
    .kCountdown = palette::kDusk,
    .kValue = palette::kApricotInk,
    .kDescription = palette::kOrchidInk,
    .kHeading = palette::kPlum,
    .kGuidance{46, 46, 46},
    .kQuiet{98, 76, 92},
    .kGround = palette::kWhite,
    .kLetterbox = palette::kPlumDeep,
    .kKindIntercourse = palette::kRoseInk,
    .kKindBody = palette::kOrchidInk,
    .kKindMeasure = palette::kApricotInk,
    .kKindMedicine = palette::kSageInk,
    .kKindNote = palette::kDusk,
    .kButtonPrimary = palette::kRosePale,
    .kButtonSecondary = palette::kWhite,
    .kButtonOnDark = palette::kRoseMid,
    .kBoxPanel = palette::kIvory,
    .kBoxTitle = palette::kPlum,
    .kBoxText{54, 40, 50},
    .kBoxShade = palette::kPlumDeep,
    .kBoxEdge = palette::kRose,
    .kBubbleOwn = palette::kBlush,
    .kBubbleOther = palette::kWhite,
    .kChatName = palette::kPlum,
};

// Light ink on the night grounds; the bars keep the family's rose, deepened
// (night::kRoseMid) so that the light titles on them reach 4.5 : 1 too.
inline constexpr Palette kDark{
    .kText{244, 236, 242},
    .kTextOnDark = palette::kWhite,
    .kAlert{255, 146, 170},
    .kCountdown{178, 176, 255},
    .kValue{255, 184, 128},
    .kDescription{238, 166, 224},
    .kHeading{242, 196, 228},
    .kGuidance{226, 218, 224},
    .kQuiet{198, 182, 196},
    .kGround = night::kIvory,
    .kLetterbox{14, 9, 14},
    .kKindIntercourse{255, 146, 170},
    .kKindBody{238, 166, 224},
    .kKindMeasure{255, 184, 128},
    .kKindMedicine{160, 214, 170},
    .kKindNote{178, 176, 255},
    .kButtonPrimary = night::kRoseMid,
    .kButtonSecondary = night::kWhite,
    .kButtonOnDark = night::kRoseMid,
    .kBoxPanel = night::kCream,
    .kBoxTitle{242, 196, 228},
    .kBoxText{232, 222, 230},
    .kBoxShade{0, 0, 0},
    .kBoxEdge = night::kLine,
    .kBubbleOwn = night::kRoseMarked,
    .kBubbleOther = night::kWhite,
    .kChatName{242, 196, 228},
};

enum class Shade { Light, Dark };

// The palette in use. Process-wide, like the fonts SDL keeps: one app runs
// at a time. Written on the UI thread only, by use().
inline Palette gInUse = kLight;
inline Shade gShade = Shade::Light;

// Makes every role below name `shade`'s colour from now on; screens built
// before keep the colours they were given.
inline void use(Shade shade) {
    gShade = shade;
    gInUse = shade == Shade::Dark ? kDark : kLight;
}
inline Shade inUse() { return gShade; }

// The roles as the screens spell them.
inline const tk::Color3B& kText = gInUse.kText;
inline const tk::Color3B& kTextOnDark = gInUse.kTextOnDark;
inline const tk::Color3B& kAlert = gInUse.kAlert;
inline const tk::Color3B& kCountdown = gInUse.kCountdown;
inline const tk::Color3B& kValue = gInUse.kValue;
inline const tk::Color3B& kDescription = gInUse.kDescription;
inline const tk::Color3B& kHeading = gInUse.kHeading;
inline const tk::Color3B& kGuidance = gInUse.kGuidance;
inline const tk::Color3B& kQuiet = gInUse.kQuiet;
inline const tk::Color3B& kGround = gInUse.kGround;
inline const tk::Color3B& kLetterbox = gInUse.kLetterbox;
inline const tk::Color3B& kKindIntercourse = gInUse.kKindIntercourse;
inline const tk::Color3B& kKindBody = gInUse.kKindBody;
inline const tk::Color3B& kKindMeasure = gInUse.kKindMeasure;
inline const tk::Color3B& kKindMedicine = gInUse.kKindMedicine;
inline const tk::Color3B& kKindNote = gInUse.kKindNote;
inline const tk::Color3B& kButtonPrimary = gInUse.kButtonPrimary;
inline const tk::Color3B& kButtonSecondary = gInUse.kButtonSecondary;
inline const tk::Color3B& kButtonOnDark = gInUse.kButtonOnDark;
inline const tk::Color3B& kBoxPanel = gInUse.kBoxPanel;
inline const tk::Color3B& kBoxTitle = gInUse.kBoxTitle;
inline const tk::Color3B& kBoxText = gInUse.kBoxText;
inline const tk::Color3B& kBoxShade = gInUse.kBoxShade;
inline const tk::Color3B& kBoxEdge = gInUse.kBoxEdge;
inline const tk::Color3B& kBubbleOwn = gInUse.kBubbleOwn;
inline const tk::Color3B& kBubbleOther = gInUse.kBubbleOther;
inline const tk::Color3B& kChatName = gInUse.kChatName;

}  // namespace nm::theme
