#include "toolkit/render/Halved.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk::halved {
namespace {

const std::uint8_t* rowAt(const void* pixels, int pitch, int y) {
    return static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
}

}  // namespace

namespace {

// The half's columns a doubled copy of [x0, x1) reads: one more each side.
struct Columns {
    int k0, k1;
    Columns(int x0, int x1, int halfWidth) : k0(std::max((x0 >> 1) - 1, 0)), k1(std::min(((x1 - 1) >> 1) + 2, halfWidth)) {}
    std::size_t values() const { return std::size_t(k1 - k0) * 4; }
};

// Down the rows first: 3 of the nearest row and 1 of the next, per channel,
// into `v` for row `near`, and, when `other` is given, 3 of `far` and 1 of
// `near` into it (the next output row, whose nearest and next rows are
// the same two the other way round), from one read of both.
void blendRows(const std::uint8_t* near, const std::uint8_t* far, const Columns& cols, std::uint16_t* v,
               std::uint16_t* other) {
    int b = cols.k0 * 4, o = 0;
    const int e = cols.k1 * 4;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; b + 8 <= e; b += 8, o += 8) {
        __m128i n = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(near + b)), zero);
        __m128i f = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(far + b)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + o), _mm_add_epi16(_mm_add_epi16(n, _mm_slli_epi16(n, 1)), f));
        if (other)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(other + o), _mm_add_epi16(_mm_add_epi16(f, _mm_slli_epi16(f, 1)), n));
    }
#endif
    for (; b < e; ++b, ++o) {
        v[o] = std::uint16_t(3 * near[b] + far[b]);
        if (other) other[o] = std::uint16_t(3 * far[b] + near[b]);
    }
}

// Then across: 3 of the nearest column and 1 of the next, rounded.
void blendColumns(const std::uint16_t* v, const Columns& cols, int halfWidth, int x0, int x1, std::uint32_t* out) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    auto one = [&](int x) {
        const int i = std::min(x >> 1, halfWidth - 1);
        const int n = std::clamp((x & 1) ? i + 1 : i - 1, 0, halfWidth - 1);
        const std::uint16_t* a = v + (i - cols.k0) * 4;
        const std::uint16_t* c = v + (n - cols.k0) * 4;
        std::uint8_t* px = bytes + std::ptrdiff_t(x - x0) * 4;
        for (int ch = 0; ch < 4; ++ch) px[ch] = std::uint8_t((3 * a[ch] + c[ch] + 8) >> 4);
    };
    int x = x0;
    while (x < x1 && ((x & 1) || (x >> 1) < 1)) one(x++);
#if defined(__SSE2__)
    // Two half pixels at a time give four: each one's left and right
    // neighbours are the same loads a pixel back and a pixel on.
    const __m128i eight = _mm_set1_epi16(8);
    for (; x + 4 <= x1 && (x >> 1) + 2 <= halfWidth - 1; x += 4) {
        const std::uint16_t* at = v + ((x >> 1) - cols.k0) * 4;
        __m128i mid = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 4));
        __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4));
        __m128i base = _mm_add_epi16(_mm_add_epi16(mid, _mm_slli_epi16(mid, 1)), eight);
        __m128i even = _mm_srli_epi16(_mm_add_epi16(base, left), 4);
        __m128i odd = _mm_srli_epi16(_mm_add_epi16(base, right), 4);
        __m128i first = _mm_unpacklo_epi64(even, odd), second = _mm_unpackhi_epi64(even, odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + std::ptrdiff_t(x - x0) * 4), _mm_packus_epi16(first, second));
    }
#endif
    while (x < x1) one(x++);
}

}  // namespace

void doubledRow(const void* half, int halfPitch, int halfWidth, int halfHeight, int y, int x0, int x1,
                std::uint32_t* out, std::vector<std::uint16_t>& scratch) {
    if (x1 <= x0 || halfWidth <= 0 || halfHeight <= 0) return;
    // A doubled pixel lies a quarter of a half-pixel from its nearest half
    // pixel, towards the next one (up or left for even rows and columns):
    // weights 3/4 and 1/4 each way, 9, 3, 3 and 1 sixteenths in all.
    const int j = std::min(y >> 1, halfHeight - 1);
    const int m = std::clamp((y & 1) ? j + 1 : j - 1, 0, halfHeight - 1);
    const Columns cols(x0, x1, halfWidth);
    scratch.resize(cols.values() + 8);
    blendRows(rowAt(half, halfPitch, j), rowAt(half, halfPitch, m), cols, scratch.data(), nullptr);
    blendColumns(scratch.data(), cols, halfWidth, x0, x1, out);
}

void doubledRows(const void* half, int halfPitch, int halfWidth, int halfHeight, int y, int x0, int x1,
                 std::uint32_t* out, std::uint32_t* next, std::vector<std::uint16_t>& scratch) {
    const int j = y >> 1;
    if (!(y & 1) || j + 1 >= halfHeight) {
        doubledRow(half, halfPitch, halfWidth, halfHeight, y, x0, x1, out, scratch);
        doubledRow(half, halfPitch, halfWidth, halfHeight, y + 1, x0, x1, next, scratch);
        return;
    }
    if (x1 <= x0 || halfWidth <= 0) return;
    // Rows 2j + 1 and 2j + 2 both lie between the half's rows j and j + 1.
    const Columns cols(x0, x1, halfWidth);
    scratch.resize(2 * cols.values() + 8);
    std::uint16_t* other = scratch.data() + cols.values();
    blendRows(rowAt(half, halfPitch, j), rowAt(half, halfPitch, j + 1), cols, scratch.data(), other);
    blendColumns(scratch.data(), cols, halfWidth, x0, x1, out);
    blendColumns(other, cols, halfWidth, x0, x1, next);
}

namespace {

// One row of the half: each 2 × 2 block of the rows `r0` and `r1` averaged,
// rounded, into `into` (`width` pixels of the picture, halfOf(width) out).
void halfRow(const std::uint8_t* r0, const std::uint8_t* r1, int width, std::uint8_t* into) {
    const int hw = halfOf(width);
    int i = 0;
#if defined(__SSE2__)
    // Two blocks at a time: four picture pixels of each row.
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (; 2 * i + 4 <= width; i += 2) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 8 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 8 * i));
        __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));  // blocks' pixels 0, 1
        __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));  // 2, 3
        // Each block's left and right columns side by side, summed.
        __m128i left = _mm_unpacklo_epi64(lo, hi), right = _mm_unpackhi_epi64(lo, hi);
        __m128i sum = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(left, right), two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(into + 4 * i), _mm_packus_epi16(sum, zero));
    }
#endif
    for (; i < hw; ++i) {
        const int a = 8 * i, b = 4 * std::min(2 * i + 1, width - 1);
        for (int ch = 0; ch < 4; ++ch)
            into[4 * i + ch] = std::uint8_t((r0[a + ch] + r0[b + ch] + r1[a + ch] + r1[b + ch] + 2) >> 2);
    }
}

// Whether two rows of `bytes` bytes differ by more than kMostDifference in
// any byte.
bool farApart(const std::uint8_t* a, const std::uint8_t* b, int bytes) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i most = _mm_set1_epi8(char(kMostDifference));
    __m128i over = _mm_setzero_si128();
    for (; k + 16 <= bytes; k += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        __m128i apart = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
        over = _mm_or_si128(over, _mm_subs_epu8(apart, most));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF) return true;
#endif
    for (; k < bytes; ++k)
        if (std::abs(int(a[k]) - int(b[k])) > kMostDifference) return true;
    return false;
}

}  // namespace

std::vector<std::uint32_t> ofSoft(const void* pixels, int pitch, int width, int height) {
    if (width < 2 || height < 2) return {};
    const int hw = halfOf(width), hh = halfOf(height);
    std::vector<std::uint32_t> half(std::size_t(hw) * std::size_t(hh));
    auto* into = reinterpret_cast<std::uint8_t*>(half.data());
    for (int j = 0; j < hh; ++j)
        halfRow(rowAt(pixels, pitch, 2 * j), rowAt(pixels, pitch, std::min(2 * j + 1, height - 1)), width,
                into + std::size_t(j) * std::size_t(hw) * 4);
    std::vector<std::uint32_t> rows(2 * static_cast<std::size_t>(width));
    std::vector<std::uint16_t> scratch;
    const auto* doubled = reinterpret_cast<const std::uint8_t*>(rows.data());
    // As a copy doubles them back: the first row alone, then in pairs.
    doubledRow(half.data(), hw * 4, hw, hh, 0, 0, width, rows.data(), scratch);
    if (farApart(rowAt(pixels, pitch, 0), doubled, width * 4)) return {};
    for (int y = 1; y < height; y += 2) {
        const int n = std::min(2, height - y);
        if (n == 2) doubledRows(half.data(), hw * 4, hw, hh, y, 0, width, rows.data(), rows.data() + width, scratch);
        else doubledRow(half.data(), hw * 4, hw, hh, y, 0, width, rows.data(), scratch);
        for (int r = 0; r < n; ++r)
            if (farApart(rowAt(pixels, pitch, y + r), doubled + std::size_t(r) * std::size_t(width) * 4, width * 4))
                return {};
    }
    return half;
}

}  // namespace tk::halved
