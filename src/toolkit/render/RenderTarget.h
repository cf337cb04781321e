#pragma once
// RenderTarget: the surface a frame is drawn on, as the drawing sees it.
// It maps design units to pixels through the viewport: (origin.x + x ·
// scale, origin.y + (visibleHeight − y) · scale). A viewport that does not
// fill the surface (a window resized to another shape shows the app
// letterboxed) also clips everything drawn to it, under the clips the
// drawing pushes. A frame's clear is held back until the first drawing: a
// first picture that covers the visible area opaquely (a screen's
// background) makes the area's fill needless.
//
// Threading: UI thread only, like the SDL renderer it wraps.
#include <optional>
#include <vector>

#include "toolkit/Geometry.h"

#include <SDL_rect.h>

struct SDL_Renderer;

namespace tk {

// Where the visible area lies on the surface, in pixels.
struct Viewport {
    float scale = 1;          // pixels per design unit
    float visibleHeight = 0;  // design units
    Rect pixels;              // the visible area on the surface (top-left origin)
    bool fillsSurface = true; // no bars around it: nothing to clip
};

class RenderTarget {
public:
    RenderTarget(SDL_Renderer* sdl, const Viewport& viewport);

    SDL_Renderer* sdl() const { return m_sdl; }
    const Viewport& viewport() const { return m_view; }
    int outputWidth() const { return m_outputW; }
    int outputHeight() const { return m_outputH; }

    struct PixelPoint { float x, y; };
    PixelPoint toPixels(Vec2 design) const;
    // What is drawn on without a clip of its own: the viewport's pixels.
    SDL_Rect visibleArea() const;
    // Whether a quad (pixel corners) lies wholly outside the visible area
    // and the clip, with a pixel of margin for filtering.
    bool outside(const PixelPoint (&corners)[4]) const;
    // The pixels a drawing can land on now: the clip as SDL has it, or the
    // visible area; empty when nothing can.
    SDL_Rect drawArea() const;

    // Restricts drawing to a design-space rectangle (intersected with the
    // current clip, and always with the viewport) until the matching pop.
    void pushClip(Rect world);
    void popClip();

    // Holds back the frame's clear: the visible area in `color`, the bars
    // around a viewport that does not fill the surface in `bars`.
    void clear(Color4B color, Color4B bars);
    // Paints what clear() held back; every drawing calls it first.
    void clearIfPending();
    // An opaque copy about to replace every visible pixel, outside any
    // clip, makes the held-back fill of the visible area needless.
    void coverWith(const SDL_FRect& to);

private:
    void applyClip();

    SDL_Renderer* m_sdl;
    Viewport m_view;
    int m_outputW = 0, m_outputH = 0;
    std::optional<Color4B> m_pendingClear, m_pendingBars;
    std::vector<Rect> m_clips;  // pixel rectangles
};

}  // namespace tk
