#include "toolkit/render/RenderTarget.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace tk {

RenderTarget::RenderTarget(SDL_Renderer* sdl, const Viewport& viewport) : m_sdl(sdl), m_view(viewport) {
    // Untextured geometry (fills, lines, circles) blends with the draw mode.
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    SDL_GetRendererOutputSize(m_sdl, &m_outputW, &m_outputH);
    applyClip();
}

RenderTarget::PixelPoint RenderTarget::toPixels(Vec2 d) const {
    return {m_view.pixels.origin.x + d.x * m_view.scale,
            m_view.pixels.origin.y + (m_view.visibleHeight - d.y) * m_view.scale};
}

bool RenderTarget::outside(const PixelPoint (&c)[4]) const {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    SDL_Rect visible = visibleArea();
    Rect area = m_clips.empty() ? Rect(float(visible.x), float(visible.y), float(visible.w), float(visible.h))
                                : m_clips.back();
    if (area.size.width <= 0 || area.size.height <= 0) return true;
    // A pixel of margin: filtering reaches half a pixel beyond the edges.
    return x1 < area.minX() - 1 || x0 > area.maxX() + 1 || y1 < area.minY() - 1 || y0 > area.maxY() + 1;
}

void RenderTarget::pushClip(Rect world) {
    PixelPoint tl = toPixels({world.minX(), world.maxY()});
    PixelPoint br = toPixels({world.maxX(), world.minY()});
    Rect px(std::floor(tl.x), std::floor(tl.y), std::ceil(br.x) - std::floor(tl.x),
            std::ceil(br.y) - std::floor(tl.y));
    if (!m_clips.empty() || !m_view.fillsSurface) {
        const Rect& o = m_clips.empty() ? m_view.pixels : m_clips.back();
        float x0 = std::max(px.minX(), o.minX()), y0 = std::max(px.minY(), o.minY());
        float x1 = std::min(px.maxX(), o.maxX()), y1 = std::min(px.maxY(), o.maxY());
        px = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    m_clips.push_back(px);
    applyClip();
}

void RenderTarget::popClip() {
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

void RenderTarget::applyClip() {
    if (m_clips.empty() && m_view.fillsSurface) {
        SDL_RenderSetClipRect(m_sdl, nullptr);
        return;
    }
    const Rect& c = m_clips.empty() ? m_view.pixels : m_clips.back();
    SDL_Rect r{int(c.origin.x), int(c.origin.y), std::max(1, int(c.size.width)), std::max(1, int(c.size.height))};
    if (c.size.width <= 0 || c.size.height <= 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(m_sdl, &r);
}

SDL_Rect RenderTarget::visibleArea() const {
    if (m_view.fillsSurface) return {0, 0, m_outputW, m_outputH};
    const Rect& p = m_view.pixels;
    return {int(p.origin.x), int(p.origin.y), int(p.size.width), int(p.size.height)};
}

SDL_Rect RenderTarget::drawArea() const {
    if (m_clips.empty()) return visibleArea();
    const Rect& c = m_clips.back();
    if (c.size.width <= 0 || c.size.height <= 0) return {0, 0, 0, 0};
    SDL_Rect clip{int(c.origin.x), int(c.origin.y), std::max(1, int(c.size.width)), std::max(1, int(c.size.height))};
    SDL_Rect surface{0, 0, m_outputW, m_outputH}, area;
    return SDL_IntersectRect(&clip, &surface, &area) ? area : SDL_Rect{0, 0, 0, 0};
}

void RenderTarget::clear(Color4B c, Color4B bars) {
    m_pendingClear = c;
    if (m_view.fillsSurface) m_pendingBars.reset();
    else m_pendingBars = bars;
}

void RenderTarget::clearIfPending() {
    if (m_pendingBars) {
        // A clear ignores the clip: it paints the bars and all between.
        Color4B b = *m_pendingBars;
        m_pendingBars.reset();
        SDL_SetRenderDrawColor(m_sdl, b.r, b.g, b.b, b.a);
        SDL_RenderClear(m_sdl);
    }
    if (!m_pendingClear) return;
    Color4B c = *m_pendingClear;
    m_pendingClear.reset();
    SDL_SetRenderDrawColor(m_sdl, c.r, c.g, c.b, c.a);
    if (m_view.fillsSurface) {
        SDL_RenderClear(m_sdl);
        return;
    }
    // The visible area alone, whatever clip the first drawing is under.
    SDL_Rect inside = visibleArea();
    SDL_RenderSetClipRect(m_sdl, nullptr);
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(m_sdl, &inside);
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    applyClip();
}

void RenderTarget::coverWith(const SDL_FRect& d) {
    if (!m_clips.empty() || !m_pendingClear) return;
    SDL_Rect v = visibleArea();
    if (d.x <= float(v.x) && d.y <= float(v.y) && d.x + d.w >= float(v.x + v.w) && d.y + d.h >= float(v.y + v.h))
        m_pendingClear.reset();  // every visible pixel is about to be replaced
}

}  // namespace tk
