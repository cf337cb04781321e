#include "toolkit/Blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// GCC alone: the loops shared by both widths are instantiated for AVX2 in
// functions made without it and inlined into ones made with it, which GCC
// takes and clang refuses.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__EMSCRIPTEN__)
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
// Four pixels in a 128-bit register, each channel widened to 16 bits in
// one of two halves (low, high) for the arithmetic.
struct Quads {
    using V = __m128i;
    static constexpr int kPixels = 4;
    static V load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(Pixel* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V set16(short v) { return _mm_set1_epi16(v); }
    static V set32(int v) { return _mm_set1_epi32(v); }
    // In memory a pixel is B, G, R, A.
    static V tint(Color4B m) { return _mm_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a); }
    static V alphas(V v) { return _mm_srli_epi32(v, 24); }  // each pixel's alpha, as a 32-bit number
    static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static bool allSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    static V low(V v) { return _mm_unpacklo_epi8(v, zero()); }
    static V high(V v) { return _mm_unpackhi_epi8(v, zero()); }
    static V narrow(V low, V high) { return _mm_packus_epi16(low, high); }
    // Each widened pixel's alpha in all its lanes.
    static V spreadAlpha(V w) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xFF), 0xFF); }
    static V add(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V shr8(V v) { return _mm_srli_epi16(v, 8); }
    static V both(V a, V b) { return _mm_and_si128(a, b); }
    static V either(V a, V b) { return _mm_or_si128(a, b); }
    static V bButNotA(V a, V b) { return _mm_andnot_si128(a, b); }
};
#endif

#if defined(NM_BLEND_AVX2)
#define NM_AVX2 __attribute__((target("avx2")))
// Eight pixels where the processor has AVX2: every step keeps to its 128-bit
// half, so a row is taken apart and put back as by Quads.
struct Octets {
    using V = __m256i;
    static constexpr int kPixels = 8;
    NM_AVX2 static V load(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    NM_AVX2 static void store(Pixel* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    NM_AVX2 static V zero() { return _mm256_setzero_si256(); }
    NM_AVX2 static V set16(short v) { return _mm256_set1_epi16(v); }
    NM_AVX2 static V set32(int v) { return _mm256_set1_epi32(v); }
    NM_AVX2 static V tint(Color4B m) {
        return _mm256_setr_epi16(m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a, m.b, m.g, m.r, m.a);
    }
    NM_AVX2 static V alphas(V v) { return _mm256_srli_epi32(v, 24); }
    NM_AVX2 static V equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    NM_AVX2 static bool allSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    NM_AVX2 static V low(V v) { return _mm256_unpacklo_epi8(v, zero()); }
    NM_AVX2 static V high(V v) { return _mm256_unpackhi_epi8(v, zero()); }
    NM_AVX2 static V narrow(V low, V high) { return _mm256_packus_epi16(low, high); }
    NM_AVX2 static V spreadAlpha(V w) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, 0xFF), 0xFF); }
    NM_AVX2 static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    NM_AVX2 static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    NM_AVX2 static V mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
    NM_AVX2 static V shr8(V v) { return _mm256_srli_epi16(v, 8); }
    NM_AVX2 static V both(V a, V b) { return _mm256_and_si256(a, b); }
    NM_AVX2 static V either(V a, V b) { return _mm256_or_si256(a, b); }
    NM_AVX2 static V bButNotA(V a, V b) { return _mm256_andnot_si256(a, b); }
};
#endif

#if defined(__SSE2__) || defined(NM_BLEND_AVX2)
// The loops over several pixels at a time, written once for either width
// of lanes `L`: the arithmetic of the loops one by one below, which finish
// each row. They are always inlined, so that the AVX2 ones are compiled
// inside the functions made for AVX2 (nowhere else may a 256-bit value
// live), and the lanes' one-line steps inside them in turn.
#define NM_LANES inline __attribute__((always_inline))
#if defined(NM_BLEND_AVX2)
// 256-bit values pass only between functions compiled for AVX2 (see above).
// GCC speaks of them at the end of the file, so the warning is off to there.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// x / 255 rounded down, exact for every product of two levels.
template <typename L>
NM_LANES typename L::V div255(const typename L::V& x) {
    return L::shr8(L::add(L::add(x, L::set16(1)), L::shr8(x)));
}

template <typename L>
NM_LANES int plainLanes(const Pixel* s, Pixel* d, int x, int width) {
    using V = typename L::V;
    const V zero = L::zero(), full = L::set16(255), opaque = L::set32(255);
    for (; x + L::kPixels <= width; x += L::kPixels) {
        V src = L::load(s + x);
        V alpha = L::alphas(src);
        V none = L::equal32(alpha, zero);
        if (L::allSet(none)) continue;
        V all = L::equal32(alpha, opaque);
        V dst = L::load(d + x);
        V sl = L::low(src), sh = L::high(src);
        V dl = L::low(dst), dh = L::high(dst);
        V al = L::spreadAlpha(sl), ah = L::spreadAlpha(sh);
        V rl = L::add(L::shr8(L::mul(sl, al)), L::shr8(L::mul(dl, L::sub(full, al))));
        V rh = L::add(L::shr8(L::mul(sh, ah)), L::shr8(L::mul(dh, L::sub(full, ah))));
        V mixed = L::narrow(rl, rh);
        V out = L::either(L::both(none, dst), L::both(all, src));
        L::store(d + x, L::either(out, L::bButNotA(L::either(none, all), mixed)));
    }
    return x;
}

// Branch-free: a faded alpha of 0 gives 0 + 255·d/255 = d, and one of 255
// gives s'·255/255 = s', as the loop's shortcuts do.
template <typename L>
NM_LANES typename L::V modulatedHalf(const typename L::V& sw, const typename L::V& dw, const typename L::V& tint,
                                     const typename L::V& full) {
    using V = typename L::V;
    V t = div255<L>(L::mul(sw, tint));
    V a = L::spreadAlpha(t);
    V premultiplied = div255<L>(L::mul(t, a));
    return L::add(premultiplied, div255<L>(L::mul(dw, L::sub(full, a))));
}

template <typename L>
NM_LANES int modulatedLanes(const Pixel* s, Pixel* d, int x, int width, Color4B mod) {
    using V = typename L::V;
    const V zero = L::zero(), full = L::set16(255), tint = L::tint(mod);
    for (; x + L::kPixels <= width; x += L::kPixels) {
        V src = L::load(s + x);
        if (L::allSet(L::equal32(L::alphas(src), zero))) continue;
        V dst = L::load(d + x);
        V lo = modulatedHalf<L>(L::low(src), L::low(dst), tint, full);
        V hi = modulatedHalf<L>(L::high(src), L::high(dst), tint, full);
        L::store(d + x, L::narrow(lo, hi));
    }
    return x;
}
#endif

#if defined(__SSE2__)
int plainQuads(const Pixel* s, Pixel* d, int x, int width) { return plainLanes<Quads>(s, d, x, width); }
int modulatedQuads(const Pixel* s, Pixel* d, int x, int width, Color4B mod) {
    return modulatedLanes<Quads>(s, d, x, width, mod);
}
#else
int plainQuads(const Pixel*, Pixel*, int x, int) { return x; }
int modulatedQuads(const Pixel*, Pixel*, int x, int, Color4B) { return x; }
#endif

#if defined(NM_BLEND_AVX2)
NM_AVX2 int plainOctets(const Pixel* s, Pixel* d, int width) { return plainLanes<Octets>(s, d, 0, width); }
NM_AVX2 int modulatedOctets(const Pixel* s, Pixel* d, int width, Color4B mod) {
    return modulatedLanes<Octets>(s, d, 0, width, mod);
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
