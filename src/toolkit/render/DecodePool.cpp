#include "toolkit/render/DecodePool.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "toolkit/ImageFile.h"
#include "toolkit/PictureCache.h"
#include "toolkit/render/LinearStretch.h"

namespace tk {
namespace {

// A picture decoded into the pixels given, and what its alpha tells a copy
// of it.
bool decodeInto(const PictureRequest& r, void* pixels, int pitch, Coverage& coverage) {
    bool& opaque = coverage.opaque;
    // A whole picture shown smaller may decode smaller; a part needs the
    // full picture to cut from.
    SDL_Surface* decoded = r.whole ? decodeImage(r.path, r.width, r.height, &opaque) : decodeImage(r.path, 0, 0, &opaque);
    if (!decoded) return false;
    SDL_Rect cut = r.whole ? SDL_Rect{0, 0, decoded->w, decoded->h} : r.part;
    bool filled = DecodePool::scaleInto(decoded, &cut, pixels, pitch, r.width, r.height);
    SDL_FreeSurface(decoded);
    if (filled && !opaque) coverage.core = Coverage::opaqueCore(pixels, pitch, r.width, r.height);
    return filled;
}

// SDL's linear stretch. Where SDL has no vector form of it (the browser),
// our quicker loop writes the same bytes (LinearStretch.h); SDL's vector
// forms round once rather than twice, so x86 and ARM keep them.
bool stretch(SDL_Surface* source, const SDL_Rect& part, SDL_Surface* into) {
#if !defined(__SSE2__) && !defined(__ARM_NEON)
    if (source->format->format == into->format->format && source->format->BytesPerPixel == 4 &&
        !SDL_MUSTLOCK(source) && part.x >= 0 && part.y >= 0 && part.x + part.w <= source->w &&
        part.y + part.h <= source->h) {
        const auto* first = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(source->pixels) +
                                                                   std::ptrdiff_t(part.y) * source->pitch) +
                            part.x;
        if (stretchLinear(first, part.w, part.h, source->pitch, static_cast<std::uint32_t*>(into->pixels), into->w,
                          into->h, into->pitch))
            return true;
    }
#endif
    return SDL_SoftStretchLinear(source, &part, into, nullptr) == 0;
}

}  // namespace

bool DecodePool::scaleInto(SDL_Surface* source, const SDL_Rect* src, void* pixels, int pitch, int width,
                           int height) {
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!into) return false;
    SDL_Rect part = src ? *src : SDL_Rect{0, 0, source->w, source->h};
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(source, &mode);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    bool filled = part.w == width && part.h == height ? SDL_BlitSurface(source, &part, into, nullptr) == 0
                                                      : stretch(source, part, into);
    SDL_SetSurfaceBlendMode(source, mode);
    SDL_FreeSurface(into);
    return filled;
}

bool DecodePool::fill(const PictureRequest& r, void* pixels, int pitch, Coverage& coverage,
                      const PictureCache* files) {
    PictureCache::Coverage kept;
    if (files && files->load(r.key, r.path, pixels, pitch, r.width, r.height, kept)) {
        coverage.opaque = kept.opaque;
        coverage.core = kept.core;
        return true;
    }
    bool filled = decodeInto(r, pixels, pitch, coverage);
    if (filled && files) files->save(r.key, r.path, pixels, pitch, r.width, r.height, {coverage.opaque, coverage.core});
    return filled;
}

void DecodePool::makeAll(const std::vector<PictureRequest>& requests, const PictureCache* files,
                         const NewTexture& newTexture, const Made& madeOne) {
    struct Job {
        const PictureRequest* request = nullptr;
        std::size_t transient = 0;  // bytes its decode holds while it is scaled
        SDL_Texture* texture = nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        Coverage coverage;
        bool done = false;
    };
    std::vector<Job> jobs;
    for (const auto& r : requests) {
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
        // Making a texture is mostly the kernel handing out its memory.
        std::atomic<std::size_t> next{start}, made{start};
        auto work = [&jobs, &next, &made, end, files] {
            for (std::size_t i; (i = next++) < end;) {
                while (made.load(std::memory_order_acquire) <= i) std::this_thread::yield();
                Job& j = jobs[i];
                if (j.texture) j.done = fill(*j.request, j.pixels, j.pitch, j.coverage, files);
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
            jobs[i].texture = newTexture(jobs[i].request->width, jobs[i].request->height, jobs[i].pixels,
                                         jobs[i].pitch);
            made.store(i + 1, std::memory_order_release);
        }
        work();
        for (auto& t : threads) t.join();
        for (std::size_t i = start; i < end; ++i)
            if (jobs[i].texture)
                madeOne(*jobs[i].request, jobs[i].texture, jobs[i].pixels, jobs[i].pitch, jobs[i].done,
                        jobs[i].coverage);
        start = end;
    }
}

}  // namespace tk
