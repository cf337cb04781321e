#include "toolkit/Blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define NM_BLEND_AVX2 1
#include <immintrin.h>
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

int plainQuads(const Pixel* s, Pixel* d, int x, int width) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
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

int modulatedQuads(const Pixel* s, Pixel* d, int x, int width, Color4B mod) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    // In memory a pixel is B, G, R, A.
    const __m128i tint = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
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
int plainQuads(const Pixel*, Pixel*, int x, int) { return x; }
int modulatedQuads(const Pixel*, Pixel*, int x, int, Color4B) { return x; }
#endif

#if defined(NM_BLEND_AVX2)
// Eight pixels at a time where the processor has AVX2: the quads' very
// arithmetic, lane for lane (every step below keeps to its 128-bit half).
#define NM_AVX2 __attribute__((target("avx2")))
NM_AVX2 inline __m256i alphaOf8(__m256i wide) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, 0xFF), 0xFF);
}
NM_AVX2 inline __m256i div255x8(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

NM_AVX2 int plainOctets(const Pixel* s, Pixel* d, int width) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i alpha = _mm256_srli_epi32(src, 24);
        __m256i none = _mm256_cmpeq_epi32(alpha, zero);
        if (_mm256_movemask_epi8(none) == -1) continue;
        __m256i all = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
        __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i sl = _mm256_unpacklo_epi8(src, zero), sh = _mm256_unpackhi_epi8(src, zero);
        __m256i dl = _mm256_unpacklo_epi8(dst, zero), dh = _mm256_unpackhi_epi8(dst, zero);
        __m256i al = alphaOf8(sl), ah = alphaOf8(sh);
        __m256i rl = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sl, al), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(dl, _mm256_sub_epi16(full, al)), 8));
        __m256i rh = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sh, ah), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(dh, _mm256_sub_epi16(full, ah)), 8));
        __m256i mixed = _mm256_packus_epi16(rl, rh);
        __m256i out = _mm256_or_si256(_mm256_and_si256(none, dst), _mm256_and_si256(all, src));
        out = _mm256_or_si256(out, _mm256_andnot_si256(_mm256_or_si256(none, all), mixed));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
    }
    return x;
}

NM_AVX2 inline __m256i modulatedHalf(__m256i sw, __m256i dw, __m256i tint, __m256i full) {
    __m256i t = div255x8(_mm256_mullo_epi16(sw, tint));
    __m256i a = alphaOf8(t);
    __m256i premultiplied = div255x8(_mm256_mullo_epi16(t, a));
    return _mm256_add_epi16(premultiplied, div255x8(_mm256_mullo_epi16(dw, _mm256_sub_epi16(full, a))));
}

NM_AVX2 int modulatedOctets(const Pixel* s, Pixel* d, int width, Color4B mod) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i tint = _mm256_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a, mod.b, mod.g,
                                           mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(src, 24), zero)) == -1) continue;
        __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i lo = modulatedHalf(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero), tint, full);
        __m256i hi = modulatedHalf(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero), tint, full);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#undef NM_AVX2

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
int plainOctets(const Pixel*, Pixel*, int) { return 0; }
int modulatedOctets(const Pixel*, Pixel*, int, Color4B) { return 0; }
bool hasAvx2() { return false; }
#endif

void plainRow(const Pixel* s, Pixel* d, int width, bool wide) {
    for (int x = plainQuads(s, d, wide ? plainOctets(s, d, width) : 0, width); x < width; ++x) {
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

void modulatedRow(const Pixel* s, Pixel* d, int width, Color4B mod, bool wide) {
    const unsigned mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
    for (int x = modulatedQuads(s, d, wide ? modulatedOctets(s, d, width, mod) : 0, width, mod); x < width; ++x) {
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
    const bool wide = hasAvx2();
    for (int y = 0; y < height; ++y) {
        const Pixel* s = rowOf(src, srcPitch, y);
        Pixel* d = rowOf(dst, dstPitch, y);
        if (mode == Mode::Straight) std::memcpy(d, s, std::size_t(width) * sizeof(Pixel));
        else if (plain) plainRow(s, d, width, wide);
        else modulatedRow(s, d, width, mod, wide);
    }
}

}  // namespace tk::blend
