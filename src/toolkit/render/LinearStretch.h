#pragma once
// LinearStretch: the software renderer's linear filter (SDL_SoftStretchLinear
// between ARGB8888 surfaces) as SDL's plain loop computes it, pixel for
// pixel, in fewer steps. That loop weighs every byte of four source pixels
// for every pixel it writes; only x86 and ARM get a vector form of it
// (which rounds once, not twice, and so differs by one here and there), and
// in the browser a full-screen background took as long to stretch as to
// decode. Here each written row's two source rows are blended once, and two
// bytes of a pixel share each multiply, with the same 7-bit weights and
// each blend rounded down as the plain loop rounds it: the same bytes.
//
//   if (!stretchLinear(src, 960, 2080, srcPitch, dst, 1080, 2340, dstPitch))
//       ... SDL_SoftStretchLinear(...)   // sizes this does not take
//
// Threading: a pure function of the pixels it is given; any thread.
#include <cstdint>

namespace tk {

// Fills `dstW` × `dstH` 32-bit pixels at `dst` (rows `dstPitch` bytes apart)
// with the `srcW` × `srcH` pixels at `src` stretched linearly. Every byte of
// a pixel is filtered alike, so the channel order does not matter. False,
// and nothing written, for an empty size or one of 32768 or more.
bool stretchLinear(const std::uint32_t* src, int srcW, int srcH, int srcPitch, std::uint32_t* dst, int dstW,
                   int dstH, int dstPitch);

}  // namespace tk
