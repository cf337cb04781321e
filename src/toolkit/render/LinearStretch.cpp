#include "toolkit/render/LinearStretch.h"

#include <cstddef>
#include <vector>

namespace tk {
namespace {

// Positions are 16.16 fixed point, weights 7 bits, as SDL's filter has them.
constexpr int kWeightBits = 7;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
constexpr int kLargest = 32767;  // positions stay within an int

// Where one written pixel of an axis takes its colour from: `weight`/128 of
// `far` and the rest of `near`. At the edges, where the filter would reach
// past the picture, both are the edge pixel.
struct Tap {
    int near, far;
    std::uint32_t weight;
};

// The taps of `dstN` written pixels across `srcN` source pixels: pixel
// centres mapped onto the source and rounded as SDL rounds them.
std::vector<Tap> tapsOf(int srcN, int dstN) {
    const std::int32_t step = std::int32_t((std::uint32_t(srcN) << 16) / std::uint32_t(dstN));
    // The first centre, half a step in, less half a source pixel.
    std::int64_t at = ((std::int64_t(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    std::vector<Tap> taps(static_cast<std::size_t>(dstN));
    for (Tap& t : taps) {
        if (at < 0) {
            t = {0, 0, 0};
        } else {
            int index = int(at >> 16);
            if (index > srcN - 2) t = {srcN - 1, srcN - 1, 0};
            else t = {index, index + 1, std::uint32_t(at >> (16 - kWeightBits)) & (kWeightOne - 1)};
        }
        at += step;
    }
    return taps;
}

// A pixel's four bytes, each in 16 bits of its own (bytes 0 and 2 in the
// low half, 1 and 3 in the high half), so that one multiply weighs all
// four: 255 × 128 fits in 16 bits.
inline std::uint64_t spread(std::uint32_t p) {
    return (p & 0x00FF00FFu) | (std::uint64_t(p & 0xFF00FF00u) << 24);
}
inline std::uint32_t gather(std::uint64_t s) {
    return std::uint32_t(s & 0x00FF00FFu) | std::uint32_t((s >> 24) & 0xFF00FF00u);
}

// Each byte of `a` and `b` (spread) weighed (128 - w) : w and rounded down.
inline std::uint64_t blend(std::uint64_t a, std::uint64_t b, std::uint32_t w) {
    return ((a * (kWeightOne - w) + b * w) >> kWeightBits) & 0x00FF00FF00FF00FFull;
}

const std::uint32_t* rowAt(const std::uint32_t* pixels, int pitch, int y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                  std::ptrdiff_t(y) * pitch);
}

// One written row from the source row `upper` (and `lower`, `weight`/128 of
// it, when between two).
void stretchRow(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
                const std::vector<int>& used, std::uint64_t* blended, const std::vector<Tap>& across,
                std::uint32_t* out) {
    const std::size_t width = across.size();
    if (weight == 0) {
        for (std::size_t x = 0; x < width; ++x) {
            const Tap& h = across[x];
            out[x] = h.weight == 0 ? upper[h.near] : gather(blend(spread(upper[h.near]), spread(upper[h.far]), h.weight));
        }
        return;
    }
    // A row between two source rows is blended once, not once for every
    // pixel written from it.
    for (int x : used) blended[x] = blend(spread(upper[x]), spread(lower[x]), weight);
    for (std::size_t x = 0; x < width; ++x) {
        const Tap& h = across[x];
        out[x] = gather(h.weight == 0 ? blended[h.near] : blend(blended[h.near], blended[h.far], h.weight));
    }
}

// Rows are stretched through this pointer, so that no optimiser folds the
// row into the loop over rows: the browser runs a function in its quick
// first-tier code until it has run long enough to be optimised, and only
// the calls after that run the optimised code. One call for all rows of a
// full-screen picture would never leave the first tier.
void (*const volatile kStretchRow)(const std::uint32_t*, const std::uint32_t*, std::uint32_t, const std::vector<int>&,
                                   std::uint64_t*, const std::vector<Tap>&, std::uint32_t*) = stretchRow;

}  // namespace

bool stretchLinear(const std::uint32_t* src, int srcW, int srcH, int srcPitch, std::uint32_t* dst, int dstW,
                   int dstH, int dstPitch) {
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || srcW > kLargest || srcH > kLargest ||
        dstW > kLargest || dstH > kLargest)
        return false;
    const std::vector<Tap> across = tapsOf(srcW, dstW), down = tapsOf(srcH, dstH);
    // Only the source columns some written pixel reads are blended down.
    std::vector<int> used;
    {
        std::vector<bool> read(static_cast<std::size_t>(srcW), false);
        for (const Tap& t : across) read[std::size_t(t.near)] = read[std::size_t(t.far)] = true;
        for (int x = 0; x < srcW; ++x)
            if (read[std::size_t(x)]) used.push_back(x);
    }
    std::vector<std::uint64_t> blended(static_cast<std::size_t>(srcW));
    for (int y = 0; y < dstH; ++y) {
        const Tap& t = down[std::size_t(y)];
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(dst) +
                                                             std::ptrdiff_t(y) * dstPitch);
        kStretchRow(rowAt(src, srcPitch, t.near), rowAt(src, srcPitch, t.far), t.weight, used, blended.data(), across,
                   out);
    }
    return true;
}

}  // namespace tk
