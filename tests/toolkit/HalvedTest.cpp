// A soft backdrop kept at half its size: halved only when doubling its half
// back lands within a few levels of every pixel, and doubled back the same
// whichever piece of it a copy asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/render/Halved.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// Fills the pixels row by row with no padding, so a row's pitch is four times the width, as the
// tests pass it on.
Pixels picture(int w, int h, const std::function<std::uint32_t(int x, int y)>& at) {
    Pixels p(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[std::size_t(y) * std::size_t(w) + std::size_t(x)] = at(x, y);
    return p;
}

// Alpha is always full. The levels are not limited here: one outside 0 to 255 would spill into the
// neighbouring channel, so callers must keep to the range.
std::uint32_t argb(int r, int g, int b) { return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

// A gradient with a soft light, each channel nudged by a seeded ±2 dither
// as the backdrops are: what halving is for.
std::uint32_t backdrop(int x, int y) {
    double light = 40 * std::exp(-((x - 70) * (x - 70) + (y - 50) * (y - 50)) / 2000.0);
    // The same pixel always gets the same nudge, so runs are repeatable. The unsigned products
    // wrap harmlessly, the shift leaves 19 bits, which fit an int, and the remainder 0 to 4 less 2
    // gives -2 to 2.
    int dither = int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 13) % 5 - 2;
    // The clamp is needed near the light: at (70, 50) red would be 250 - 15 + 40 = 275.
    auto level = [&](double v) { return std::clamp(int(std::lround(v)) + dither, 0, 255); };
    return argb(level(250 - y * 0.3 + light), level(240 - y * 0.2), level(230 - x * 0.1 + light / 2));
}

// The largest gap in any one channel, alpha included. The second picture must have at least as
// many pixels as the first. Channels are widened to int so that the subtraction can go below zero.
int mostDifference(const Pixels& a, const Pixels& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return most;
}

// Rebuilds the full picture one whole row at a time. The tests use the result both to measure the
// loss and as the reference for partial copies.
Pixels doubledWhole(const Pixels& half, int w, int h) {
    const int hw = tk::halved::halfOf(w), hh = tk::halved::halfOf(h);
    Pixels out(std::size_t(w) * std::size_t(h));
    std::vector<std::uint16_t> scratch;
    // The half has a pitch of its own, four bytes for each of its hw pixels. The scratch buffer is
    // handed to every row so that it can be reused.
    for (int y = 0; y < h; ++y) tk::halved::doubledRow(half.data(), hw * 4, hw, hh, y, 0, w, &out[std::size_t(y) * w], scratch);
    return out;
}

TEST(Halved, OnlyASoftPictureIsHalvedAndItsDoubledHalfStaysWithinAFewLevels) {
    struct Case {
        const char* name;
        int w, h;
        std::function<std::uint32_t(int, int)> at;
        bool halved;
    };
    // The refused pictures each have detail that a half cannot hold. The hard edge lies between
    // columns 80 and 81, inside a pair that starts on an even column. Any 2 x 2 block of the
    // checker averages 190, ten levels away from each of its pixels.
    const Case cases[] = {
        {"a dithered backdrop", 160, 120, backdrop, true},
        {"the same, an odd size each way", 161, 119, backdrop, true},
        {"one plain colour", 40, 30, [](int, int) { return argb(200, 100, 50); }, true},
        {"a hard edge down the middle", 160, 120, [](int x, int) { return x < 81 ? argb(255, 255, 255) : argb(0, 0, 0); }, false},
        {"a one-pixel line across a backdrop", 160, 120,
         [](int x, int y) { return y == 61 ? argb(40, 40, 40) : backdrop(x, y); }, false},
        {"a fine checker", 64, 64, [](int x, int y) { return (x + y) % 2 ? argb(200, 200, 200) : argb(180, 180, 180); }, false},
    };
    for (const Case& c : cases) {
        Pixels p = picture(c.w, c.h, c.at);
        Pixels half = tk::halved::ofSoft(p.data(), c.w * 4, c.w, c.h);
        // An empty result is how a picture is refused, so this checks the decision itself before
        // the quality is measured.
        ASSERT_EQ(!half.empty(), c.halved) << c.name;
        if (half.empty()) continue;
        EXPECT_EQ(half.size(), std::size_t(tk::halved::halfOf(c.w)) * tk::halved::halfOf(c.h)) << c.name;
        EXPECT_LE(mostDifference(doubledWhole(half, c.w, c.h), p), tk::halved::kMostDifference) << c.name;
    }
}

TEST(Halved, AnyPieceOfARowOrOfTwoRowsIsDoubledBackAsTheWholePictureIs) {
    // Both sizes are odd, so the last row and the last column have no partner in the half.
    const int w = 161, h = 119;
    Pixels p = picture(w, h, backdrop);
    Pixels half = tk::halved::ofSoft(p.data(), w * 4, w, h);
    ASSERT_FALSE(half.empty());
    Pixels whole = doubledWhole(half, w, h);
    const int hw = tk::halved::halfOf(w), hh = tk::halved::halfOf(h);
    struct Piece { int y, x0, x1; };
    // Shared by pieces of different widths and rows, so nothing left over from an earlier call may
    // show in a later one.
    std::vector<std::uint16_t> scratch;
    // The end column is exclusive. The pieces cover single pixels on even and odd columns, full
    // rows, both corners where rounding at the border matters, and first rows of either parity.
    for (Piece piece : {Piece{0, 0, 1}, Piece{0, 1, 2}, Piece{1, 0, w}, Piece{57, 3, 4}, Piece{57, 4, 9},
                        Piece{58, 77, 160}, Piece{h - 1, w - 1, w}, Piece{h - 2, 150, w}, Piece{h - 3, 0, w},
                        Piece{100, 2, 3}}) {
        // Just as wide as the piece: the output starts at index 0 and not at the piece's first
        // column.
        Pixels out(std::size_t(piece.x1 - piece.x0));
        tk::halved::doubledRow(half.data(), hw * 4, hw, hh, piece.y, piece.x0, piece.x1, out.data(), scratch);
        for (int x = piece.x0; x < piece.x1; ++x)
            ASSERT_EQ(out[std::size_t(x - piece.x0)], whole[std::size_t(piece.y) * w + x])
                << "row " << piece.y << " column " << x << " of the piece " << piece.x0 << ".." << piece.x1;
        // And with the row after it, in one go (an odd first row shares the
        // half's rows with the next; an even one, or the last pair, does not).
        if (piece.y + 1 >= h) continue;
        // One buffer for both rows, the second beginning right after the first, so a row that ran
        // past its width would spoil the other or the end.
        Pixels pair(2 * out.size());
        tk::halved::doubledRows(half.data(), hw * 4, hw, hh, piece.y, piece.x0, piece.x1, pair.data(),
                                pair.data() + out.size(), scratch);
        for (int r = 0; r < 2; ++r)
            for (int x = piece.x0; x < piece.x1; ++x)
                ASSERT_EQ(pair[std::size_t(r) * out.size() + std::size_t(x - piece.x0)],
                          whole[std::size_t(piece.y + r) * w + x])
                    << "rows from " << piece.y << ", row " << piece.y + r << " column " << x;
    }
}

}  // namespace
