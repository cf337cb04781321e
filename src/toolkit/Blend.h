#pragma once
// Blend: copies of ARGB8888 pixels onto an XRGB8888 surface that give, to
// the last level of every colour, what SDL's software renderer gives for the
// same copy (SDL 2's own blitters, measured by tests/toolkit/BlendTest.cpp),
// only faster: wholly transparent pixels are skipped and wholly opaque ones
// copied, where SDL works every pixel through, and a tinted copy avoids the
// per-pixel generic path SDL takes for a colour-modulated one.
//
//   plain blend (no modulation):  d = (s·a >> 8) + (d·(255 − a) >> 8)
//                                  (a = 0 keeps d, a = 255 takes s)
//   modulated blend (tint r,g,b and alpha m):
//       s' = s·tint / 255, a' = a·m / 255,
//       s'' = s'·a' / 255 when a' < 255, d = s'' + (255 − a')·d / 255
//   straight (no blending):       d = s
//
// The unused top byte of the target is not kept: nothing reads it.
//
// Eight pixels at a time where the processor has AVX2, four with SSE2, one
// by one for the rest of a row: the same arithmetic on every path.
//
// Threading: pure functions over the pixels they are given; any thread.
#include <cstdint>

#include "toolkit/Geometry.h"

namespace tk::blend {

enum class Mode { Straight, Blend };

// `width` × `height` pixels from `src` onto `dst`; pitches in bytes.
// `mod` is a blended copy's colour and alpha modulation (white and 255:
// none); a straight copy is never modulated and ignores it.
void copy(const void* src, int srcPitch, void* dst, int dstPitch, int width, int height, Mode mode,
          Color4B mod);

}  // namespace tk::blend
