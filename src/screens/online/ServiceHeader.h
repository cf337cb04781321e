#pragma once
// ServiceHeader: the header of the three online screens (sign-up, backup,
// chat), written once. A layer of the layout size, moved down by the
// screen's offset so that the slide-out menu's corner buttons stay clear
// above it, holds the banner stretched across, the title on it and the home
// button (tag kServiceHomeTag) at its left end, in the header's own menu.
//
//   m_header = addServiceHeader(ctx(), *content, size, kChatHeader,
//                               [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); });
//   m_header.layer->addChild(inputRow);   // shares the header's offset
//
// Threading: UI thread only.
#include <functional>
#include <memory>

#include "toolkit/Geometry.h"

namespace tk {
class Layer;
class Menu;
class MenuItem;
class Node;
}  // namespace tk

namespace nm {

class AppContext;

struct ServiceHeaderLook {
    const char* titleKey;  // looked up with LocalizedString
    float offsetY;         // where the header layer sits, below 0 to move it down
    // The banner's centre sits this many banner heights below the top.
    float bannerDrop;
};

inline constexpr ServiceHeaderLook kSignUpHeader{"signin", -200, 0.7f};
inline constexpr ServiceHeaderLook kBackupHeader{"backup", 0, 0.7f};
inline constexpr ServiceHeaderLook kChatHeader{"chat", -200, 0.2f};

// The tag of the header's home button.
inline constexpr int kServiceHomeTag = 1;

struct ServiceHeader {
    std::shared_ptr<tk::Layer> layer;
    std::shared_ptr<tk::Menu> menu;
    float bannerY = 0;  // the banner's centre line, in the header layer
};

// Builds the header for a layout of `size` (design units) into `parent`.
// A missing image leaves its part out; the title is shown all the same.
ServiceHeader addServiceHeader(AppContext& ctx, tk::Node& parent, tk::Size size, const ServiceHeaderLook& look,
                               std::function<void(tk::MenuItem&)> onActivate);

}  // namespace nm
