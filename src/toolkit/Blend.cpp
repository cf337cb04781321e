#include "toolkit/Blend.h"

#include <cstring>

namespace tk::blend {
namespace {

using Pixel = std::uint32_t;

const Pixel* rowOf(const void* base, int pitch, int y) {
    return reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(base) + std::ptrdiff_t(y) * pitch);
}
Pixel* rowOf(void* base, int pitch, int y) {
    return reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(base) + std::ptrdiff_t(y) * pitch);
}

// Red and blue, then green, each scaled by a/256 at once: no field
// overflows into the next (255 · 255 < 2^16).
inline Pixel scaled(Pixel p, Pixel a) {
    return ((((p & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((p & 0xFF00u) * a) >> 8) & 0xFF00u);
}

void plainRow(const Pixel* s, Pixel* d, int width) {
    for (int x = 0; x < width; ++x) {
        Pixel p = s[x], a = p >> 24;
        if (a == 0) continue;
        if (a == 255) {
            d[x] = p;
            continue;
        }
        // The two halves never carry into each other: each is below a·255/256
        // and (255 − a)·255/256, whose sum is below 255.
        d[x] = scaled(p, a) + scaled(d[x], 255 - a);
    }
}

void modulatedRow(const Pixel* s, Pixel* d, int width, Color4B mod) {
    const unsigned mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
    for (int x = 0; x < width; ++x) {
        Pixel p = s[x];
        unsigned a = (p >> 24) * ma / 255;
        if (a == 0) continue;  // keeps what is there: 0 + 255·d/255
        unsigned r = ((p >> 16) & 0xFF) * mr / 255, g = ((p >> 8) & 0xFF) * mg / 255, b = (p & 0xFF) * mb / 255;
        if (a == 255) {
            d[x] = (r << 16) | (g << 8) | b;
            continue;
        }
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
        Pixel q = d[x];
        unsigned keep = 255 - a;
        r += ((q >> 16) & 0xFF) * keep / 255;
        g += ((q >> 8) & 0xFF) * keep / 255;
        b += (q & 0xFF) * keep / 255;
        d[x] = (r << 16) | (g << 8) | b;
    }
}

}  // namespace

void copy(const void* src, int srcPitch, void* dst, int dstPitch, int width, int height, Mode mode, Color4B mod) {
    if (width <= 0 || height <= 0) return;
    const bool plain = mod == Color4B{255, 255, 255, 255};
    for (int y = 0; y < height; ++y) {
        const Pixel* s = rowOf(src, srcPitch, y);
        Pixel* d = rowOf(dst, dstPitch, y);
        if (mode == Mode::Straight) std::memcpy(d, s, std::size_t(width) * sizeof(Pixel));
        else if (plain) plainRow(s, d, width);
        else modulatedRow(s, d, width, mod);
    }
}

}  // namespace tk::blend
