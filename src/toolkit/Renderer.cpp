#include "toolkit/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

#include "toolkit/Blend.h"
#include "toolkit/ImageFile.h"
#include "toolkit/PictureCache.h"
#include "toolkit/Resources.h"

namespace tk {
namespace {

SDL_Color sdlColor(Color4B c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

std::shared_ptr<Image> ImageCache::get(const std::string& name) {
    auto& cache = m_images;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string path = m_resources.fullPath(name);
    if (path.empty()) return nullptr;
    auto image = std::make_shared<Image>();
    image->path = path;
    if (!readImageSize(path, image->width, image->height)) {
        // Not a header we can read the size from: decode it to learn it.
        SDL_Surface* decoded = decodeImage(path);
        if (!decoded) return nullptr;
        image->width = decoded->w;
        image->height = decoded->h;
        SDL_FreeSurface(decoded);
    }
    cache.emplace(name, image);
    return image;
}

Renderer::Renderer(SDL_Renderer* sdl, const Viewport& viewport) : m_sdl(sdl), m_view(viewport) {
    // Untextured geometry (fills, lines, circles) blends with the draw mode.
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    SDL_GetRendererOutputSize(m_sdl, &m_outputW, &m_outputH);
    // Room for the pictures of about three full screens: a screen and the
    // one it hands over to, with margin, without re-decoding either.
    m_budgetBytes = std::max<std::size_t>(std::size_t(3) * m_outputW * m_outputH * 4, 16u << 20);
    applyClip();
}

Renderer::~Renderer() {
    for (auto& [key, picture] : m_pictures) SDL_DestroyTexture(picture.texture);
}

void Renderer::beginFrame() { ++m_frame; }

void Renderer::endFrame() {
    clearIfPending();  // a frame that drew nothing is still cleared
    if (m_cachedBytes > m_budgetBytes) trimPictures();
}

void Renderer::trimPictures() {
    // The least recently drawn go first; nothing drawn in this frame goes.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    for (auto& [key, picture] : m_pictures)
        if (picture.lastDrawn < m_frame) byAge.emplace_back(picture.lastDrawn, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [age, key] : byAge) {
        if (m_cachedBytes <= m_budgetBytes) break;
        auto it = m_pictures.find(key);
        m_cachedBytes -= std::size_t(it->second.width) * it->second.height * 4;
        SDL_DestroyTexture(it->second.texture);
        m_pictures.erase(it);
    }
}

SDL_Texture* Renderer::createTexture(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(m_sdl, surface);
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    return tex;
}

namespace {

// Fills `width` × `height` ARGB8888 pixels at `pixels` with the part `src`
// (whole when null) of `source`, by the same steps as a scaled software
// copy: a plain copy at the same size, otherwise the linear stretch between
// surfaces of one format. Any thread.
bool fillPixels(SDL_Surface* source, const SDL_Rect* src, void* pixels, int pitch, int width, int height) {
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!into) return false;
    SDL_Rect part = src ? *src : SDL_Rect{0, 0, source->w, source->h};
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(source, &mode);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    bool filled = part.w == width && part.h == height ? SDL_BlitSurface(source, &part, into, nullptr) == 0
                                                      : SDL_SoftStretchLinear(source, &part, into, nullptr) == 0;
    SDL_SetSurfaceBlendMode(source, mode);
    SDL_FreeSurface(into);
    return filled;
}

// A picture decoded into locked texture memory, and what its alpha tells
// a copy of it. Any thread.
bool decodeInto(const std::string& path, const SDL_Rect& part, bool whole, void* pixels, int pitch, int width,
                int height, Renderer::Coverage& coverage) {
    bool& opaque = coverage.opaque;
    // A whole picture shown smaller may decode smaller; a part needs the
    // full picture to cut from.
    SDL_Surface* decoded = whole ? decodeImage(path, width, height, &opaque) : decodeImage(path, 0, 0, &opaque);
    if (!decoded) return false;
    SDL_Rect cut = whole ? SDL_Rect{0, 0, decoded->w, decoded->h} : part;
    bool filled = fillPixels(decoded, &cut, pixels, pitch, width, height);
    SDL_FreeSurface(decoded);
    if (filled && !opaque) coverage.core = Renderer::opaqueCore(pixels, pitch, width, height);
    return filled;
}

// A picture read from the files it was kept in on an earlier run, or
// decoded (and kept there for the next).
bool makePicture(const std::string& path, const SDL_Rect& part, bool whole, void* pixels, int pitch, int width,
                 int height, Renderer::Coverage& coverage, const PictureCache* files, const std::string& key) {
    PictureCache::Coverage kept;
    if (files && files->load(key, path, pixels, pitch, width, height, kept)) {
        coverage.opaque = kept.opaque;
        coverage.core = kept.core;
        return true;
    }
    bool filled = decodeInto(path, part, whole, pixels, pitch, width, height, coverage);
    if (filled && files) files->save(key, path, pixels, pitch, width, height, {coverage.opaque, coverage.core});
    return filled;
}

std::string pictureKey(const Image& image, const SDL_Rect& src, int w, int h) {
    char key[64];
    std::snprintf(key, sizeof key, "|%d,%d,%d,%d|%d,%d", src.x, src.y, src.w, src.h, w, h);
    return image.path + key;
}

bool isWhole(const Image& image, const SDL_Rect& src) {
    return src.x == 0 && src.y == 0 && src.w == image.width && src.h == image.height;
}

}  // namespace

SDL_Texture* Renderer::newPictureTexture(int width, int height, void*& pixels, int& pitch) {
    // Streaming, so that pictures are written straight into the texture's
    // own memory: no second copy of them.
    SDL_Texture* tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!tex) return nullptr;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

SDL_Texture* Renderer::createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                                     std::vector<SDL_Rect>* ink) {
    if (!surface || width <= 0 || height <= 0 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(width, height, pixels, pitch);
    if (!tex) return nullptr;
    bool filled = fillPixels(surface, src, pixels, pitch, width, height);
    if (filled && ink) *ink = inkBands(pixels, pitch, width, height);
    SDL_UnlockTexture(tex);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

std::vector<SDL_Rect> Renderer::inkBands(const void* pixels, int pitch, int width, int height) {
    std::vector<SDL_Rect> bands;
    SDL_Rect band{0, 0, 0, 0};
    int x0 = width, x1 = -1;
    auto close = [&](int endRow) {
        if (x1 >= x0) bands.push_back({x0, band.y, x1 - x0 + 1, endRow - band.y});
        x0 = width;
        x1 = -1;
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + std::size_t(y) * pitch);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (row[x] >> 24) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) {
            close(y);  // an empty row ends a band
            continue;
        }
        if (x1 < x0) band.y = y;  // a band starts
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    close(height);
    return bands;
}

SDL_Rect Renderer::opaqueCore(const void* pixels, int pitch, int width, int height) {
    // Each row's longest run of opaque pixels; rows whose run spans most of
    // the width make the core, the longest stretch of them, cut to the
    // columns every one of them covers.
    SDL_Rect best{0, 0, 0, 0};
    int runStart = 0, coreX0 = 0, coreX1 = width, top = -1;
    auto finish = [&](int endRow) {
        if (top >= 0 && (coreX1 - coreX0) * (endRow - top) > best.w * best.h)
            best = {coreX0, top, coreX1 - coreX0, endRow - top};
        top = -1;
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + std::size_t(y) * pitch);
        int bestStart = 0, bestLength = 0;
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                runStart = x + 1;
                continue;
            }
            if (x + 1 - runStart > bestLength) {
                bestLength = x + 1 - runStart;
                bestStart = runStart;
            }
        }
        runStart = 0;
        if (bestLength * 4 < width * 3) {
            finish(y);
            continue;
        }
        if (top < 0) {
            top = y;
            coreX0 = bestStart;
            coreX1 = bestStart + bestLength;
        } else {
            int x0 = std::max(coreX0, bestStart), x1 = std::min(coreX1, bestStart + bestLength);
            if ((x1 - x0) * 4 < width * 3) {
                finish(y);
                top = y;
                x0 = bestStart;
                x1 = bestStart + bestLength;
            }
            coreX0 = x0;
            coreX1 = x1;
        }
    }
    finish(height);
    // Too small to pay for the extra copies.
    return best.w * best.h * 2 >= width * height ? best : SDL_Rect{0, 0, 0, 0};
}

Renderer::Picture* Renderer::keep(const std::string& key, SDL_Texture* tex, int w, int h, const Coverage& coverage) {
    Picture& picture = m_pictures[key];
    picture = {tex, w, h, coverage, m_frame};
    m_cachedBytes += std::size_t(w) * h * 4;
    return &picture;
}

Renderer::Picture* Renderer::pictureFor(const Image& image, const SDL_Rect& src, int w, int h) {
    std::string key = pictureKey(image, src, w, h);
    if (auto it = m_pictures.find(key); it != m_pictures.end()) {
        it->second.lastDrawn = m_frame;
        return &it->second;
    }
    if (m_collecting) {
        if (m_wanted.insert(key).second) m_requests.push_back({key, image.path, src, isWhole(image, src), w, h});
        return nullptr;
    }
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(w, h, pixels, pitch);
    if (!tex) return nullptr;
    Coverage coverage;
    bool filled = makePicture(image.path, src, isWhole(image, src), pixels, pitch, w, h, coverage, m_files, key);
    SDL_UnlockTexture(tex);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return keep(key, tex, w, h, coverage);
}

void Renderer::beginCollecting() {
    m_collecting = true;
    m_requests.clear();
    m_wanted.clear();
}

void Renderer::decodeCollected() {
    m_collecting = false;
    struct Job {
        const Request* request = nullptr;
        std::size_t transient = 0;  // bytes its decode holds while it is scaled
        SDL_Texture* texture = nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        Coverage coverage;
        bool done = false;
    };
    std::vector<Job> jobs;
    for (const auto& r : m_requests) {
        Job job;
        job.request = &r;
        int w = 0, h = 0;
        if (decodedSize(r.path, r.whole ? r.width : 0, r.whole ? r.height : 0, w, h))
            job.transient = std::size_t(w) * h * 4;
        jobs.push_back(job);
    }
    // The largest first, so that the longest decode starts at once.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.transient > b.transient; });
    // Side by side, the decoded pictures (and the textures, which are
    // written as soon as they are made) are all held at once: pictures go
    // in groups that hold no more than this while decoding, a picture
    // larger than that alone.
    constexpr std::size_t kGroupBudget = 8u << 20;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t start = 0; start < jobs.size();) {
        std::size_t end = start + 1, held = jobs[start].transient;
        while (end < jobs.size() && held + jobs[end].transient <= kGroupBudget) held += jobs[end++].transient;
        // Textures are made here, one after the other (SDL's renderer is
        // this thread's), while the helpers already fill the ones made:
        // making a texture is mostly the kernel handing out its memory.
        std::atomic<std::size_t> next{start}, made{start};
        const PictureCache* files = m_files;
        auto work = [&jobs, &next, &made, end, files] {
            for (std::size_t i; (i = next++) < end;) {
                while (made.load(std::memory_order_acquire) <= i) std::this_thread::yield();
                Job& j = jobs[i];
                const Request& r = *j.request;
                if (j.texture)
                    j.done = makePicture(r.path, r.part, r.whole, j.pixels, j.pitch, r.width, r.height, j.coverage,
                                         files, r.key);
            }
        };
        // Helper threads only for pictures worth one; this thread works too.
        std::size_t large = std::size_t(std::count_if(jobs.begin() + std::ptrdiff_t(start),
                                                      jobs.begin() + std::ptrdiff_t(end),
                                                      [](const Job& j) { return j.transient >= (256u << 10); }));
        std::size_t helpers = std::min<std::size_t>({large > 0 ? large - 1 : 0, cores - 1, 3});
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
        for (std::size_t i = start; i < end; ++i) {
            jobs[i].texture = newPictureTexture(jobs[i].request->width, jobs[i].request->height, jobs[i].pixels,
                                                jobs[i].pitch);
            made.store(i + 1, std::memory_order_release);
        }
        work();
        for (auto& t : threads) t.join();
        for (std::size_t i = start; i < end; ++i) {
            Job& j = jobs[i];
            if (!j.texture) continue;
            SDL_UnlockTexture(j.texture);
            if (j.done) keep(j.request->key, j.texture, j.request->width, j.request->height, j.coverage);
            else SDL_DestroyTexture(j.texture);
        }
        start = end;
    }
    m_requests.clear();
    m_wanted.clear();
}

Renderer::PixelPoint Renderer::toPixels(Vec2 d) const {
    return {m_view.pixels.origin.x + d.x * m_view.scale,
            m_view.pixels.origin.y + (m_view.visibleHeight - d.y) * m_view.scale};
}

bool Renderer::outsideTarget(const PixelPoint (&c)[4]) const {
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
    if (outsideTarget({tl, tr, bl, br})) return std::nullopt;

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

void Renderer::copyPlaced(SDL_Texture* texture, int texW, int texH, const Placement& p, Color4B mod,
                          const Coverage& coverage) {
    const bool opaque = coverage.opaque;
    const std::vector<SDL_Rect>* ink = coverage.ink;
    if (m_collecting) return;
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    // An opaque picture drawn as it is replaces what lies beneath: copy it
    // without blending, which gives the same pixels much faster.
    bool straight = opaque && mod == Color4B{255, 255, 255, 255};
    SDL_SetTextureBlendMode(texture, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect d = p.rect;
    bool upright = p.degrees == 0 && !p.flipV;
    // The texture's pixels, when this copy can be made straight into the
    // target (pixels for pixels, onto a surface we hold).
    const void* pixels = nullptr;
    int pitch = 0;
    Uint32 format = 0;
    bool direct = m_target && upright && d.x == std::floor(d.x) && d.y == std::floor(d.y) && sdlMapsPixelsAsIs() &&
                  SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 &&
                  format == SDL_PIXELFORMAT_ARGB8888 &&
                  SDL_LockTexture(texture, nullptr, const_cast<void**>(&pixels), &pitch) == 0;
    // The software renderer's lock hands out the texture's own memory and
    // its unlock only ends the lock: the pixels stay readable there.
    if (direct) SDL_UnlockTexture(texture);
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
    if (straight && upright && m_clips.empty() && m_pendingClear) {
        SDL_Rect v = visibleArea();
        if (d.x <= float(v.x) && d.y <= float(v.y) && d.x + float(naturalW) >= float(v.x + v.w) &&
            d.y + float(naturalH) >= float(v.y + v.h))
            m_pendingClear.reset();  // every visible pixel is about to be replaced
    }
    clearIfPending();
    auto copyPart = [&](const SDL_Rect& part) {
        if (part.w <= 0 || part.h <= 0) return;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                int x0 = std::max(part.x, xs[i].from), x1 = std::min(part.x + part.w, xs[i].from + xs[i].length);
                int y0 = std::max(part.y, ys[j].from), y1 = std::min(part.y + part.h, ys[j].from + ys[j].length);
                if (x1 <= x0 || y1 <= y0) continue;
                SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
                SDL_FRect to{d.x + float(x0 - xs[i].from + xs[i].to), d.y + float(y0 - ys[j].from + ys[j].to),
                             float(from.w), float(from.h)};
                if (direct) copyDirect(pixels, pitch, from, int(to.x), int(to.y), blendOf(texture), mod);
                else SDL_RenderCopyF(m_sdl, texture, &from, &to);
            }
    };
    if (split && ink) {
        for (const SDL_Rect& part : *ink) copyPart(part);
        return;
    }
    const SDL_Rect& c = coverage.core;
    if (split && !straight && c.w > 0 && mod == Color4B{255, 255, 255, 255}) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        copyPart(c);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        copyPart({0, 0, texW, c.y});                                      // above
        copyPart({0, c.y + c.h, texW, texH - c.y - c.h});                 // below
        copyPart({0, c.y, c.x, c.h});                                     // left
        copyPart({c.x + c.w, c.y, texW - c.x - c.w, c.h});                // right
        return;
    }
    if (split) copyPart({0, 0, texW, texH});
    else if (upright) SDL_RenderCopyF(m_sdl, texture, nullptr, &d);
    else SDL_RenderCopyExF(m_sdl, texture, nullptr, &d, p.degrees, nullptr, p.flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void Renderer::drawInto(SDL_Surface* target) {
    m_target = target && target->format->format == SDL_PIXELFORMAT_RGB888 ? target : nullptr;
}

bool Renderer::sdlMapsPixelsAsIs() const {
    // Our copies land where our own mapping puts them; one SDL would move
    // or scale (a viewport or a scale set on it) goes through SDL.
    SDL_Rect view;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(m_sdl, &view);
    SDL_RenderGetScale(m_sdl, &sx, &sy);
    return view.x == 0 && view.y == 0 && view.w == m_target->w && view.h == m_target->h && sx == 1 && sy == 1;
}

blend::Mode Renderer::blendOf(SDL_Texture* texture) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    return mode == SDL_BLENDMODE_NONE ? blend::Mode::Straight : blend::Mode::Blend;
}

void Renderer::copyDirect(const void* pixels, int pitch, const SDL_Rect& from, int x, int y, blend::Mode mode,
                          Color4B mod) {
    // Cut to the clip (which the software renderer would apply) and to the
    // target, the source cut alike.
    SDL_Rect bounds{0, 0, m_target->w, m_target->h}, clip;
    if (SDL_RenderIsClipEnabled(m_sdl)) {
        SDL_RenderGetClipRect(m_sdl, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return;
    }
    SDL_Rect to{x, y, from.w, from.h}, shown;
    if (!SDL_IntersectRect(&to, &bounds, &shown)) return;
    // Whatever the software renderer still has queued lands first.
    SDL_RenderFlush(m_sdl);
    const auto* src = static_cast<const Uint8*>(pixels) + std::ptrdiff_t(from.y + shown.y - y) * pitch +
                      std::ptrdiff_t(from.x + shown.x - x) * 4;
    auto* dst = static_cast<Uint8*>(m_target->pixels) + std::ptrdiff_t(shown.y) * m_target->pitch +
                std::ptrdiff_t(shown.x) * 4;
    blend::copy(src, pitch, dst, m_target->pitch, shown.w, shown.h, mode, mod);
}

void Renderer::drawImage(const Image& image, Rect src, Rect dst, const Affine& world, Color4B mod, KeptSize* keep) {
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
            } else if (!m_collecting) {
                *keep = {sw, sh, w, h};
            }
        }
        if (Picture* picture = pictureFor(image, part, w, h))
            copyPlaced(picture->texture, picture->width, picture->height, *p, mod, picture->coverage);
        return;
    }
    // Sheared: the whole picture at its own size, mapped onto triangles.
    SDL_Rect whole{0, 0, image.width, image.height};
    if (Picture* picture = pictureFor(image, whole, image.width, image.height)) {
        picture->lastDrawn = m_frame;
        drawTexture(picture->texture, image.width, image.height,
                    Rect(float(part.x), float(part.y), float(part.w), float(part.h)), dst, world, mod);
    }
}

void Renderer::drawTexture(SDL_Texture* texture, int texW, int texH, Rect src, Rect dst,
                           const Affine& world, Color4B mod) {
    if (m_collecting || !texture || mod.a == 0 || dst.size.width == 0 || dst.size.height == 0) return;
    if (src.size.width <= 0 || src.size.height <= 0) src = Rect(0, 0, float(texW), float(texH));
    auto p = place(dst, world);
    if (!p) return;

    clearIfPending();
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (p->copy) {
        SDL_Rect s{int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)};
        SDL_RenderCopyExF(m_sdl, texture, &s, &p->rect, p->degrees, nullptr,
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
    SDL_RenderGeometry(m_sdl, texture, v, 4, idx, 6);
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
    if (m_collecting || local.size() < 3 || color.a == 0) return;
    clearIfPending();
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
    SDL_RenderGeometry(m_sdl, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Renderer::fillRect(Rect r, const Affine& world, Color4B color) {
    if (m_collecting || color.a == 0) return;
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
            clearIfPending();
            SDL_SetRenderDrawColor(m_sdl, color.r, color.g, color.b, color.a);
            SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_sdl, &px);
            SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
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
    if (m_collecting || radius <= 0 || color.a == 0) return;
    clearIfPending();
    // A fan for the disc plus a ring whose outer vertices fade to nothing:
    // one pixel of anti-aliasing on the software renderer.
    const int segments = 32;
    float fringe = 1.0f / m_view.scale;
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
    SDL_RenderGeometry(m_sdl, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Renderer::pushClip(Rect world) {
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

void Renderer::popClip() {
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    if (m_clips.empty() && m_view.fillsSurface) {
        SDL_RenderSetClipRect(m_sdl, nullptr);
        return;
    }
    const Rect& c = m_clips.empty() ? m_view.pixels : m_clips.back();
    SDL_Rect r{int(c.origin.x), int(c.origin.y), std::max(1, int(c.size.width)), std::max(1, int(c.size.height))};
    if (c.size.width <= 0 || c.size.height <= 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(m_sdl, &r);
}

SDL_Rect Renderer::visibleArea() const {
    if (m_view.fillsSurface) return {0, 0, m_outputW, m_outputH};
    const Rect& p = m_view.pixels;
    return {int(p.origin.x), int(p.origin.y), int(p.size.width), int(p.size.height)};
}

void Renderer::clear(Color4B c, Color4B bars) {
    if (m_collecting) return;
    m_pendingClear = c;
    if (m_view.fillsSurface) m_pendingBars.reset();
    else m_pendingBars = bars;
}

void Renderer::clearIfPending() {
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

}  // namespace tk
