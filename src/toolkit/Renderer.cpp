#include "toolkit/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tk {
namespace {

SDL_Color sdlColor(Color4B c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, const Viewport& viewport)
    : m_target(sdl, viewport),
      m_direct(sdl),
      // Room for the pictures of about three full screens: a screen and the
      // one it hands over to, with margin, without re-decoding either.
      m_pictures(sdl, std::max<std::size_t>(std::size_t(3) * m_target.outputWidth() * m_target.outputHeight() * 4,
                                            16u << 20)) {}

void Renderer::endFrame() {
    m_target.clearIfPending();  // a frame that drew nothing is still cleared
    m_covers.endFrame();
    m_pictures.endFrame();
}

void Renderer::beginPlanning() {
    m_planning = true;
    m_covers.beginPlan();
}

void Renderer::endPlanning() {
    m_planning = false;
    m_covers.beginDraw();
}

void Renderer::noteCover(const SDL_Rect& rect) {
    // A row or a column in from its edges: a copy in two halves lands its
    // far half a row or a column off.
    SDL_Rect inner{rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, area = m_target.drawArea(), shown;
    if (SDL_IntersectRect(&inner, &area, &shown)) m_covers.note(shown);
}

std::optional<Renderer::Placement> Renderer::place(Rect dst, const Affine& world) const {
    // Corners in pixels: the texture's top-left is the local top-left.
    PixelPoint tl = toPixels(world.apply({dst.minX(), dst.maxY()}));
    PixelPoint tr = toPixels(world.apply({dst.maxX(), dst.maxY()}));
    PixelPoint bl = toPixels(world.apply({dst.minX(), dst.minY()}));
    PixelPoint br = toPixels(world.apply({dst.maxX(), dst.minY()}));
    float Xx = tr.x - tl.x, Xy = tr.y - tl.y;  // texture x axis
    float Yx = bl.x - tl.x, Yy = bl.y - tl.y;  // texture y axis
    float W = std::hypot(Xx, Xy), H = std::hypot(Yx, Yy);
    if (W < 1e-3f || H < 1e-3f) return std::nullopt;
    if (m_target.outside({tl, tr, bl, br})) return std::nullopt;

    Placement p;
    p.width = W;
    p.height = H;
    float dot = (Xx * Yx + Xy * Yy) / (W * H);
    if (std::fabs(dot) >= 1e-3f) return p;  // sheared: geometry

    p.copy = true;
    float theta = std::atan2(Xy, Xx);
    float expectYx = -std::sin(theta) * H, expectYy = std::cos(theta) * H;
    p.flipV = (expectYx * Yx + expectYy * Yy) < 0;
    float cx = tl.x + (Xx + Yx) / 2, cy = tl.y + (Xy + Yy) / 2;
    double degrees = theta * 180.0 / std::numbers::pi;
    // Whole-pixel, axis-aligned copies avoid resampling seams between
    // neighbouring tiles.
    bool axis = std::fabs(std::remainder(degrees, 90.0)) < 1e-3;
    SDL_FRect d{cx - W / 2, cy - H / 2, W, H};
    if (axis && std::fabs(std::remainder(degrees, 180.0)) < 1e-3) {
        d.x = std::round(d.x);
        d.y = std::round(d.y);
        d.w = std::round(cx + W / 2) - d.x;
        d.h = std::round(cy + H / 2) - d.y;
    }
    if (axis) degrees = std::round(degrees);
    p.rect = d;
    p.degrees = degrees;
    return p;
}

bool Renderer::copyPlaced(SDL_Texture* texture, int texW, int texH, const Placement& p, Color4B mod,
                          const Coverage& coverage) {
    const bool opaque = coverage.opaque;
    const std::vector<SDL_Rect>* ink = coverage.ink;
    if (m_pictures.collecting()) return true;
    // An opaque picture drawn as it is replaces what lies beneath: copy it
    // without blending, which gives the same pixels much faster.
    const bool unmodulated = mod == Color4B{255, 255, 255, 255};
    bool straight = opaque && unmodulated;
    SDL_FRect d = p.rect;
    bool upright = p.degrees == 0 && !p.flipV;
    // An upright copy lands on whole pixels. One a row or a column off the
    // size its texture kept (a picture moved by a fraction of a pixel) is
    // copied in two halves that meet at its middle, one row or column apart
    // or overlapping: its edges land where a scaled copy's would, and only
    // its middle, where pictures are plain, differs by a row.
    struct Span { int from, to, length; };  // texture pixels to target pixels
    auto spans = [](int kept, int natural, Span (&out)[2]) {
        int middle = kept / 2, delta = natural - kept;
        if (delta == 0 || kept < 4) {
            out[0] = {0, 0, kept};
            return 1;
        }
        out[0] = {0, 0, middle};
        out[1] = {middle - delta, middle, natural - middle};
        return 2;
    };
    Span xs[2], ys[2];
    int nx = 1, ny = 1;
    int naturalW = int(d.w), naturalH = int(d.h);
    bool split = upright && std::abs(naturalW - texW) <= 1 && std::abs(naturalH - texH) <= 1;
    if (split) {
        nx = spans(texW, naturalW, xs);
        ny = spans(texH, naturalH, ys);
        // A picture too small to split keeps its own size.
        if (nx == 1) naturalW = texW;
        if (ny == 1) naturalH = texH;
    } else {
        // SDL truncates the rectangle's size to the pixels it scales to; a
        // size that truncates to the texture's own is left as it is, since
        // the turn of a rotated copy is taken about its exact centre.
        if (int(d.w) != texW) d.w = float(texW);
        if (int(d.h) != texH) d.h = float(texH);
        naturalW = texW;
        naturalH = texH;
    }
    const SDL_Rect& c = coverage.core;
    if (m_planning) {
        // Only pixel-for-pixel copies are sure to set every pixel they land on.
        if (split && straight && !ink) noteCover({int(d.x), int(d.y), naturalW, naturalH});
        else if (split && unmodulated && c.w > 0 && !ink) noteCover({int(d.x) + c.x, int(d.y) + c.y, c.w, c.h});
        return true;
    }
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    SDL_SetTextureBlendMode(texture, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The texture's pixels, when this copy can be made straight into the
    // target (pixels for pixels, onto a surface we hold).
    const void* pixels = nullptr;
    int pitch = 0;
    bool direct = upright && m_direct.pixelsFor(texture, d.x, d.y, pixels, pitch);
    // A halved picture is doubled back only by our own straight copies,
    // rows folded are drawn again only by our own copies.
    if (coverage.halved && !(direct && split && straight)) return false;
    if (!coverage.rowStarts.empty() && !(direct && split)) return false;
    if (straight && upright) m_target.coverWith({d.x, d.y, float(naturalW), float(naturalH)});
    m_target.clearIfPending();
    // The picture's columns [x0, x1) as runs the texture holds side by side:
    // `fn(x, keptX, n)` for each (one run unless the picture is folded).
    const Coverage::Fold& fold = coverage.fold;
    auto forKeptRuns = [&fold](int x0, int x1, auto&& fn) {
        for (int x = x0; x < x1;) {
            int end = x1;
            if (fold.tile > 0 && x < fold.from) end = std::min(x1, fold.from);
            else if (fold.tile > 0 && x < fold.to) end = std::min({x1, fold.to, x + fold.tile - (x - fold.from) % fold.tile});
            fn(x, fold.keptColumn(x), end - x);
            x = end;
        }
    };
    // One pixel-for-pixel copy of `from`, moved by `dx`, `dy`.
    auto copyOne = [&](const SDL_Rect& from, int dx, int dy) {
        if (coverage.halved) {
            m_direct.copyDoubled(pixels, pitch, coverage.keptWidth(texW), coverage.keptHeight(texH), from, from.x + dx,
                                 from.y + dy);
            return;
        }
        const std::vector<int>& rows = coverage.rowStarts;
        forKeptRuns(from.x, from.x + from.w, [&](int x, int keptX, int n) {
            SDL_Rect kept{keptX, from.y, n, from.h};
            if (direct && !rows.empty()) {
                // Each run of alike rows from its one kept row, over and over.
                std::size_t k = std::size_t(std::upper_bound(rows.begin(), rows.end(), from.y) - rows.begin()) - 1;
                for (int y = from.y; y < from.y + from.h; ++k) {
                    int end = std::min(rows[k + 1], from.y + from.h);
                    const auto* row = static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(k) * pitch;
                    m_direct.copy(row, 0, {keptX, 0, n, end - y}, x + dx, y + dy, texture, mod);
                    y = end;
                }
                return;
            }
            if (direct) {
                m_direct.copy(pixels, pitch, kept, x + dx, from.y + dy, texture, mod);
                return;
            }
            SDL_FRect to{float(x + dx), float(from.y + dy), float(n), float(from.h)};
            SDL_RenderCopyF(sdl(), texture, &kept, &to);
        });
    };
    auto copyPart = [&](const SDL_Rect& part) {
        if (part.w <= 0 || part.h <= 0) return;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                int x0 = std::max(part.x, xs[i].from), x1 = std::min(part.x + part.w, xs[i].from + xs[i].length);
                int y0 = std::max(part.y, ys[j].from), y1 = std::min(part.y + part.h, ys[j].from + ys[j].length);
                if (x1 <= x0 || y1 <= y0) continue;
                SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
                int dx = int(d.x) - xs[i].from + xs[i].to, dy = int(d.y) - ys[j].from + ys[j].to;
                if (!m_covers.cut({from.x + dx, from.y + dy, from.w, from.h}, m_pieces)) {
                    copyOne(from, dx, dy);
                    continue;
                }
                for (const SDL_Rect& piece : m_pieces) copyOne({piece.x - dx, piece.y - dy, piece.w, piece.h}, dx, dy);
            }
    };
    if (split && ink) {
        for (const SDL_Rect& part : *ink) copyPart(part);
        return true;
    }
    if (split && !straight && c.w > 0 && unmodulated) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        copyPart(c);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        copyPart({0, 0, texW, c.y});                                      // above
        copyPart({0, c.y + c.h, texW, texH - c.y - c.h});                 // below
        copyPart({0, c.y, c.x, c.h});                                     // left
        copyPart({c.x + c.w, c.y, texW - c.x - c.w, c.h});                // right
        return true;
    }
    if (split) copyPart({0, 0, texW, texH});
    else if (fold.tile > 0) {
        // Turned or flipped: each run about the whole picture's centre.
        forKeptRuns(0, texW, [&](int x, int keptX, int n) {
            SDL_Rect kept{keptX, 0, n, texH};
            SDL_FRect to{d.x + float(x), d.y, float(n), d.h};
            SDL_FPoint centre{d.w / 2 - float(x), d.h / 2};
            SDL_RenderCopyExF(sdl(), texture, &kept, &to, p.degrees, &centre,
                              p.flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        });
    } else if (upright) SDL_RenderCopyF(sdl(), texture, nullptr, &d);
    else SDL_RenderCopyExF(sdl(), texture, nullptr, &d, p.degrees, nullptr, p.flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return true;
}

void Renderer::drawImage(const Image& image, Rect src, Rect dst, const Affine& world, Color4B mod, KeptSize* keep) {
    m_covers.nextPicture();
    if (mod.a == 0 || dst.size.width == 0 || dst.size.height == 0) return;
    SDL_Rect part{0, 0, image.width, image.height};
    if (src.size.width > 0 && src.size.height > 0)
        part = {int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)};
    auto p = place(dst, world);
    if (!p) return;
    if (p->copy) {
        int w = std::max(1, p->pixelWidth()), h = std::max(1, p->pixelHeight());
        if (keep) {
            long sw = std::lround(p->width * 8), sh = std::lround(p->height * 8);
            if (keep->scaledWidth == sw && keep->scaledHeight == sh) {
                w = keep->width;
                h = keep->height;
            } else if (!collecting()) {
                *keep = {sw, sh, w, h};
            }
        }
        auto* picture = m_pictures.pictureFor(image, part, w, h, /*foldable=*/true);
        if (picture && !copyPlaced(picture->texture, picture->width, picture->height, *p, mod, picture->coverage) &&
            m_pictures.makeWhole(*picture))
            copyPlaced(picture->texture, picture->width, picture->height, *p, mod, picture->coverage);
        return;
    }
    // Sheared: the whole picture at its own size, mapped onto triangles.
    SDL_Rect whole{0, 0, image.width, image.height};
    if (auto* picture = m_pictures.pictureFor(image, whole, image.width, image.height)) {
        drawTexture(picture->texture, image.width, image.height,
                    Rect(float(part.x), float(part.y), float(part.w), float(part.h)), dst, world, mod);
    }
}

void Renderer::drawTexture(SDL_Texture* texture, int texW, int texH, Rect src, Rect dst,
                           const Affine& world, Color4B mod) {
    if (collecting() || !texture || mod.a == 0 || dst.size.width == 0 || dst.size.height == 0) return;
    if (src.size.width <= 0 || src.size.height <= 0) src = Rect(0, 0, float(texW), float(texH));
    auto p = place(dst, world);
    if (!p) return;

    m_target.clearIfPending();
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (p->copy) {
        SDL_Rect s{int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)};
        SDL_RenderCopyExF(sdl(), texture, &s, &p->rect, p->degrees, nullptr,
                          p->flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }

    PixelPoint tl = toPixels(world.apply({dst.minX(), dst.maxY()}));
    PixelPoint tr = toPixels(world.apply({dst.maxX(), dst.maxY()}));
    PixelPoint bl = toPixels(world.apply({dst.minX(), dst.minY()}));
    PixelPoint br = toPixels(world.apply({dst.maxX(), dst.minY()}));
    float u0 = src.minX() / texW, u1 = src.maxX() / texW;
    float v0 = src.minY() / texH, v1 = src.maxY() / texH;
    SDL_Color c = sdlColor({255, 255, 255, 255});
    SDL_Vertex v[4] = {{{tl.x, tl.y}, c, {u0, v0}}, {{tr.x, tr.y}, c, {u1, v0}},
                       {{br.x, br.y}, c, {u1, v1}}, {{bl.x, bl.y}, c, {u0, v1}}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl(), texture, v, 4, idx, 6);
}

void Renderer::drawNineSlice(const Image& image, int inset, Rect dst, const Affine& world, Color4B mod) {
    const int texW = image.width, texH = image.height;
    // Corner size in design units: as in the image, but never more than half
    // the target so small boxes still look right.
    float corner = std::min({float(inset), dst.size.width / 2, dst.size.height / 2});
    inset = std::clamp(inset, 0, std::min(texW, texH) / 2 - 1);
    if (inset <= 0 || corner <= 0) {
        drawImage(image, {}, dst, world, mod);
        return;
    }
    float sx[4] = {0, float(inset), float(texW - inset), float(texW)};
    float sy[4] = {0, float(inset), float(texH - inset), float(texH)};  // from the top
    float dx[4] = {dst.minX(), dst.minX() + corner, dst.maxX() - corner, dst.maxX()};
    float dy[4] = {dst.maxY(), dst.maxY() - corner, dst.minY() + corner, dst.minY()};  // top down
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Rect s(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]);
            Rect d(dx[c], dy[r + 1], dx[c + 1] - dx[c], dy[r] - dy[r + 1]);
            if (d.size.width > 0.01f && d.size.height > 0.01f) drawImage(image, s, d, world, mod);
        }
}

void Renderer::fillPolygon(const std::vector<Vec2>& local, const Affine& world, Color4B color) {
    if (collecting() || local.size() < 3 || color.a == 0) return;
    m_target.clearIfPending();
    std::vector<SDL_Vertex> v;
    v.reserve(local.size());
    for (auto& p : local) {
        PixelPoint q = toPixels(world.apply(p));
        v.push_back({{q.x, q.y}, sdlColor(color), {0, 0}});
    }
    std::vector<int> idx;
    for (std::size_t i = 1; i + 1 < local.size(); ++i) {
        idx.push_back(0);
        idx.push_back(int(i));
        idx.push_back(int(i + 1));
    }
    SDL_RenderGeometry(sdl(), nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Renderer::fillRect(Rect r, const Affine& world, Color4B color) {
    if (collecting() || color.a == 0) return;
    if (world.b == 0 && world.c == 0) {
        // Upright and opaque: when its edges fall on whole pixels (a
        // full-screen layer) a rectangle fill covers exactly what two
        // triangles would, much faster and without blending. Translucent
        // fills stay triangles, whose blending rounds differently.
        PixelPoint a = toPixels(world.apply({r.minX(), r.maxY()}));
        PixelPoint b = toPixels(world.apply({r.maxX(), r.minY()}));
        float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        if (color.a == 255 && whole(x0) && whole(x1) && whole(y0) && whole(y1) && x1 - x0 >= 1 && y1 - y0 >= 1) {
            SDL_Rect px{int(std::round(x0)), int(std::round(y0)), int(std::round(x1 - x0)), int(std::round(y1 - y0))};
            m_target.clearIfPending();
            SDL_SetRenderDrawColor(sdl(), color.r, color.g, color.b, color.a);
            SDL_SetRenderDrawBlendMode(sdl(), SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(sdl(), &px);
            SDL_SetRenderDrawBlendMode(sdl(), SDL_BLENDMODE_BLEND);
            return;
        }
    }
    fillPolygon({{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}},
                world, color);
}

void Renderer::fillRoundedRect(Rect r, float radius, const Affine& world, Color4B color) {
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) return fillRect(r, world, color);
    std::vector<Vec2> pts;
    const int steps = 10;
    Vec2 centres[4] = {{r.maxX() - radius, r.maxY() - radius}, {r.minX() + radius, r.maxY() - radius},
                       {r.minX() + radius, r.minY() + radius}, {r.maxX() - radius, r.minY() + radius}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= steps; ++i) {
            float a = (q * 90.f + i * 90.f / steps) * std::numbers::pi_v<float> / 180.f;
            pts.push_back({centres[q].x + radius * std::cos(a), centres[q].y + radius * std::sin(a)});
        }
    fillPolygon(pts, world, color);
}

void Renderer::drawLine(Vec2 from, Vec2 to, float width, const Affine& world, Color4B color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= 0) return;
    Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    fillPolygon({from + n, to + n, to - n, from - n}, world, color);
}

void Renderer::fillCircle(Vec2 c, float radius, const Affine& world, Color4B color) {
    if (collecting() || radius <= 0 || color.a == 0) return;
    m_target.clearIfPending();
    // A fan for the disc plus a ring whose outer vertices fade to nothing:
    // one pixel of anti-aliasing on the software renderer.
    const int segments = 32;
    float fringe = 1.0f / pixelScale();
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    PixelPoint pc = toPixels(world.apply(c));
    v.push_back({{pc.x, pc.y}, sdlColor(color), {0, 0}});
    Color4B clear = color;
    clear.a = 0;
    for (int i = 0; i < segments; ++i) {
        float a = i * 2 * std::numbers::pi_v<float> / segments;
        Vec2 dir{std::cos(a), std::sin(a)};
        PixelPoint in = toPixels(world.apply(c + dir * radius));
        PixelPoint out = toPixels(world.apply(c + dir * (radius + fringe)));
        v.push_back({{in.x, in.y}, sdlColor(color), {0, 0}});
        v.push_back({{out.x, out.y}, sdlColor(clear), {0, 0}});
    }
    for (int i = 0; i < segments; ++i) {
        int a = 1 + 2 * i, b = 1 + 2 * ((i + 1) % segments);
        idx.insert(idx.end(), {0, a, b, a, a + 1, b + 1, a, b + 1, b});
    }
    SDL_RenderGeometry(sdl(), nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Renderer::clear(Color4B c, Color4B bars) {
    if (!collecting()) m_target.clear(c, bars);
}

}  // namespace tk
