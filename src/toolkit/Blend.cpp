#include "toolkit/Blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four pixels at a time, the channels widened to 16 bits. The same
// arithmetic as the loops below, which finish each row.
inline __m128i alphaOf(__m128i wide) {  // each pixel's alpha in all its lanes
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);
}
// x / 255 rounded down, exact for every product of two levels.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

int plainQuads(const Pixel* s, Pixel* d, int width) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        __m128i alpha = _mm_srli_epi32(src, 24);
        __m128i none = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        __m128i all = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        __m128i sl = _mm_unpacklo_epi8(src, zero), sh = _mm_unpackhi_epi8(src, zero);
        __m128i dl = _mm_unpacklo_epi8(dst, zero), dh = _mm_unpackhi_epi8(dst, zero);
        __m128i al = alphaOf(sl), ah = alphaOf(sh);
        __m128i rl = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sl, al), 8),
                                   _mm_srli_epi16(_mm_mullo_epi16(dl, _mm_sub_epi16(full, al)), 8));
        __m128i rh = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sh, ah), 8),
                                   _mm_srli_epi16(_mm_mullo_epi16(dh, _mm_sub_epi16(full, ah)), 8));
        __m128i mixed = _mm_packus_epi16(rl, rh);
        __m128i out = _mm_or_si128(_mm_and_si128(none, dst), _mm_and_si128(all, src));
        out = _mm_or_si128(out, _mm_andnot_si128(_mm_or_si128(none, all), mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
    }
    return x;
}

int modulatedQuads(const Pixel* s, Pixel* d, int width, Color4B mod) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    // In memory a pixel is B, G, R, A.
    const __m128i tint = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), zero)) == 0xFFFF) continue;
        __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        // Branch-free: a faded alpha of 0 gives 0 + 255·d/255 = d, and one
        // of 255 gives s'·255/255 = s', as the loop's shortcuts do.
        auto half = [&](__m128i sw, __m128i dw) {
            __m128i t = div255(_mm_mullo_epi16(sw, tint));
            __m128i a = alphaOf(t);
            __m128i premultiplied = div255(_mm_mullo_epi16(t, a));
            return _mm_add_epi16(premultiplied, div255(_mm_mullo_epi16(dw, _mm_sub_epi16(full, a))));
        };
        __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}
#else
int plainQuads(const Pixel*, Pixel*, int) { return 0; }
int modulatedQuads(const Pixel*, Pixel*, int, Color4B) { return 0; }
#endif

void plainRow(const Pixel* s, Pixel* d, int width) {
    for (int x = plainQuads(s, d, width); x < width; ++x) {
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
    for (int x = modulatedQuads(s, d, width, mod); x < width; ++x) {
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
