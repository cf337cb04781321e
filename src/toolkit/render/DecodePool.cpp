#include "toolkit/render/DecodePool.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "toolkit/ImageFile.h"
#include "toolkit/PictureCache.h"
#include "toolkit/render/Halved.h"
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

// A picture drawn by copies alone kept smaller where that is worth it: a
// large soft backdrop halved; a panel with see-through edges by its alike
// columns and, drawn by our own copies, its runs of alike rows (an opaque picture is a backdrop or a
// photo, whose rows and columns rarely repeat, and is kept whole for its
// single straight copy). The smaller form goes into the first
// rows of `pixels`, back to back. Each packing step goes row by row from
// the top: a row's packed place never reaches past where it is read.
void packSmaller(const PictureRequest& r, void* pixels, int pitch, Coverage& coverage) {
    if (!r.foldable) return;
    auto* bytes = static_cast<std::uint8_t*>(pixels);
    constexpr std::size_t kWorthHalving = std::size_t(1) << 20;
    if (coverage.opaque && r.ownCopies && std::size_t(r.width) * std::size_t(r.height) * 4 >= kWorthHalving) {
        std::vector<std::uint32_t> half = halved::ofSoft(pixels, pitch, r.width, r.height);
        if (!half.empty()) {
            std::memcpy(pixels, half.data(), half.size() * 4);
            coverage.halved = true;
            return;
        }
    }
    if (coverage.opaque) return;
    {
        Coverage::Fold fold = Coverage::columnFold(pixels, pitch, r.width, r.height);
        if (fold.tile > 0) {
            const std::size_t kept = std::size_t(fold.keptWidth(r.width)) * 4;
            const std::size_t head = std::size_t(fold.from + fold.tile) * 4;
            const std::size_t tail = std::size_t(r.width - fold.to) * 4;
            for (int y = 0; y < r.height; ++y) {
                std::uint8_t* from = bytes + std::ptrdiff_t(y) * pitch;
                std::uint8_t* into = bytes + std::ptrdiff_t(y) * std::ptrdiff_t(kept);
                std::memmove(into, from, head);
                std::memmove(into + head, from + std::size_t(fold.to) * 4, tail);
            }
            coverage.fold = fold;
            pitch = int(kept);
        }
    }
    if (!r.ownCopies) return;
    const int width = coverage.fold.keptWidth(r.width);
    std::vector<int> starts = Coverage::rowRuns(pixels, pitch, width, r.height);
    const std::size_t row = std::size_t(width) * 4;
    if (starts.empty()) return;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        std::memmove(bytes + k * row, bytes + std::ptrdiff_t(starts[k]) * pitch, row);
    coverage.rowStarts = std::move(starts);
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
    if (files && files->load(r.key, r.path, pixels, pitch, r.fillWidth(), r.fillHeight(), kept) &&
        kept.pictureWidth == r.width && kept.pictureHeight == r.height &&
        (r.foldable || (kept.foldTile == 0 && !kept.halved && kept.rowRepeats.empty()))) {
        coverage.opaque = kept.opaque;
        coverage.core = kept.core;
        coverage.fold = {kept.foldFrom, kept.foldTo, kept.foldTile};
        coverage.rowStarts.clear();
        if (!kept.rowRepeats.empty()) {
            coverage.rowStarts.push_back(0);
            for (std::uint32_t n : kept.rowRepeats) coverage.rowStarts.push_back(coverage.rowStarts.back() + int(n));
        }
        coverage.halved = kept.halved;
        return true;
    }
    // Pixels of a kept size cannot take the whole picture.
    if (r.fillWidth() != r.width || r.fillHeight() != r.height) return false;
    if (!decodeInto(r, pixels, pitch, coverage)) return false;
    packSmaller(r, pixels, pitch, coverage);
    const int kw = coverage.keptWidth(r.width), kh = coverage.keptHeight(r.height);
    if (files) {
        std::vector<std::uint32_t> repeats;
        for (std::size_t k = 0; k + 1 < coverage.rowStarts.size(); ++k)
            repeats.push_back(std::uint32_t(coverage.rowStarts[k + 1] - coverage.rowStarts[k]));
        files->save(r.key, r.path, pixels, coverage.keptSmaller() ? kw * 4 : pitch, kw, kh,
                    {coverage.opaque, coverage.core, coverage.fold.from, coverage.fold.to, coverage.fold.tile,
                     std::move(repeats), coverage.halved, r.width, r.height});
    }
    return true;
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
            jobs[i].texture = newTexture(jobs[i].request->fillWidth(), jobs[i].request->fillHeight(),
                                         jobs[i].pixels, jobs[i].pitch);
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
