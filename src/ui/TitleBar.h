#pragma once
// TitleBar: the pieces of the bar across the top of a screen or a panel, in
// the one look every screen gives it: the bar's picture stretched across the
// width, and the back item at its left end. The title between them stays each
// screen's own (its size, stretch and the room it may take differ).
//
//   addTitleBarPicture(ctx, content, W, barY, 1, "bar");
//   float titleLeft = addBackItem(ctx, *menu, kBack, barY, onTouch);
//   title->setPosition(W / 2, barY);   // kept clear of [0, titleLeft]
//
// Threading: UI thread only.
#include <functional>
#include <memory>

namespace tk {
class Menu;
class MenuItem;
class Node;
class Runtime;
class Sprite;
}  // namespace tk

namespace nm {

inline constexpr char kTitleBarImage[] = "img/banner2.png";
inline constexpr char kBackItemImage[] = "img/bt/btBack.png";
inline constexpr float kBackItemInset = 30;

// The bar picture's height, or the height it is drawn at while it is missing.
float titleBarHeight(tk::Runtime& runtime);

// The bar picture stretched across `width`, centred on `barY`, added to
// `parent` at `z` (named `name` unless null); null, with nothing added, when
// the picture is missing.
std::shared_ptr<tk::Sprite> addTitleBarPicture(tk::Runtime& runtime, tk::Node& parent, float width, float barY,
                                               int z = 0, const char* name = nullptr);

// The back item at the left end of a bar centred on `barY`, tagged `tag`,
// named `name` unless null, added to `menu`. Returns its right edge, where the
// bar's title may begin (the inset alone while the picture is missing).
float addBackItem(tk::Runtime& runtime, tk::Menu& menu, int tag, float barY, std::function<void(tk::MenuItem&)> onTouch,
                  const char* name = "back");

}  // namespace nm
