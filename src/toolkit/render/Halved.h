#pragma once
// Halved: a soft opaque picture (a backdrop of gradients and blurred light)
// kept at half its size each way and doubled back, bilinearly, as it is
// drawn. It holds a quarter of the memory; a picture is halved only when
// its doubled half differs from it by no more than a few levels anywhere,
// so anything with edges or fine detail keeps every pixel.
//
// A doubled pixel is worked out from the half alone, the same wherever a
// copy starts or ends, so that a copy cut into pieces (around covers, at a
// clip) gives the very pixels of one whole copy.
//
// Threading: pure functions over the pixels they are given; any thread.
#include <cstdint>
#include <vector>

namespace tk::halved {

// Levels (of 255) a doubled half may differ from the picture in any channel.
constexpr int kMostDifference = 6;

// The half's size of a picture `size` pixels on a side.
constexpr int halfOf(int size) { return (size + 1) / 2; }

// The half of `width` × `height` ARGB8888 pixels (each 2 × 2 block
// averaged), rows back to back, when doubling it back gives the picture
// within kMostDifference; empty otherwise.
std::vector<std::uint32_t> ofSoft(const void* pixels, int pitch, int width, int height);

// The picture's row `y`, columns [x0, x1), doubled back from its half
// (`halfWidth` × `halfHeight`, `halfPitch` bytes a row) into `out`.
// `scratch` is reused between calls.
void doubledRow(const void* half, int halfPitch, int halfWidth, int halfHeight, int y, int x0, int x1,
                std::uint32_t* out, std::vector<std::uint16_t>& scratch);

// Rows `y` and `y + 1` at once into `out` and `next`: the same pixels as
// two doubledRow calls, from one read of the half's rows between them.
void doubledRows(const void* half, int halfPitch, int halfWidth, int halfHeight, int y, int x0, int x1,
                 std::uint32_t* out, std::uint32_t* next, std::vector<std::uint16_t>& scratch);

}  // namespace tk::halved
