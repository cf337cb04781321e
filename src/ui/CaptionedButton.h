#pragma once
// CaptionedButton: the wide button with a word on it (Save, Close, Login,
// Continue): the button picture turned half round and stretched to a width,
// with its caption centred on it. The item goes into the screen's menu (so it
// fades while pressed and reports its tag); the caption goes above it.
//
//   addCaptionedButton(ctx, *menu, *container, {kSave, LocalizedString(ctx, "save"), {0.75f * W, y}, 0.5f * W},
//                      [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); });
//   addCaptionedButton(ctx, *menu, *container, {kClose, LocalizedString(ctx, "close"), {0.25f * W, y}, 0.5f * W, nullptr,
//                                          ButtonRole::Secondary}, ...);
#include <functional>
#include <memory>

#include "toolkit/Forward.h"
#include "toolkit/Geometry.h"

namespace nm {

class MyMenuItemSprite;

// What the button is for, which decides its look (theme::kButton...): the
// action its panel offers (filled), the way out (white), or a button under a
// white caption (filled dark, caption theme::kTextOnDark). Save and Close
// side by side differ at a glance.
enum class ButtonRole { Primary, Secondary, OnDark };

struct CaptionedButtonLook {
    int tag;
    const char* caption;      // the text shown, in the screen's language
    tk::Vec2 centre;
    float width;              // the stretched picture's width
    const char* name = nullptr;
    ButtonRole role = ButtonRole::Primary;
    float captionSize = 60;
    bool turned = true;       // the picture turned half round (most buttons)
};

inline constexpr char kCaptionedButtonImage[] = "img/bt/btLow.png";
// The picture's height (as drawn: it is stretched across only).
float captionedButtonHeight(tk::Runtime& runtime);

// The item, or null when the picture is missing (the caption is shown all
// the same, so the screen still says what it offers).
std::shared_ptr<MyMenuItemSprite> addCaptionedButton(tk::Runtime& runtime, tk::Menu& menu, tk::Node& captions,
                                                     const CaptionedButtonLook& look,
                                                     std::function<void(tk::MenuItem&)> onActivate);

}  // namespace nm
