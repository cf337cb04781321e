#pragma once
// LayoutFrame: the portrait column that a screen lays its controls out in.
//
// The screens' layout rules are written for a portrait phone: 960 units wide
// and well over kMinLayoutHeight high (a 1080 × 2340 phone shows 960 × 2080).
// On a window shorter than that (a landscape desktop window shows 960 × 640)
// the same rules would pile the controls onto each other, because the fonts
// and images keep their sizes while the proportional heights shrink. There the
// screen lays out in a 960 × kMinLayoutHeight column instead and shows it
// scaled down to the window's height, centred. On a phone the frame is the
// visible area itself at scale 1, so nothing changes. Every screen uses the
// frame, so that a short window shows all of them at one scale. The home
// screen scrolls to its calendar; kMinLayoutHeight is chosen so that a
// 960 × 640 window draws the body texts (sizes 45 to 55) at 22 to 28 pixels,
// readable at a desk, while every screen's controls still fit apart.
//
//   m_frame = LayoutFrame::forVisible(m_visibleSize);
//   auto content = m_frame.makeLayer();       // lay out in m_frame.size
//   addChild(content, 1);
//
// Backgrounds and the slide-out menu stay on the screen itself, in the real
// visible size.
#include <memory>

#include "toolkit/Geometry.h"
#include "toolkit/Layer.h"

namespace nm {

struct LayoutFrame {
    static constexpr float kMinLayoutHeight = 1280;

    tk::Size size;    // what the layout rules take as the visible size
    float scale = 1;  // frame units → screen units
    tk::Vec2 origin;  // the frame's bottom-left corner on the screen

    static LayoutFrame forVisible(tk::Size visible);
    // A layer of the frame's size, placed and scaled as the frame.
    std::shared_ptr<tk::Layer> makeLayer() const;
};

}  // namespace nm
