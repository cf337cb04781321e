#pragma once
// ImageFile: reading and writing the picture files of the app (PNG and
// JPEG) straight through libpng, libjpeg and libdeflate.
//
// Why not SDL_image: it loads eight more libraries (TIFF, WebP and theirs)
// at every start, and it can only decode a picture at its full size.
// Decoding here gives the same pixels as SDL_image did for the files it
// reads, and can decode a JPEG at a fraction of its size when it is shown
// smaller.
//
//   int w, h;
//   if (readImageSize(path, w, h)) ...                      // header only
//   bool opaque = false;
//   SDL_Surface* s = decodeImage(path, 0, 0, &opaque);      // ARGB8888, caller frees
//   SDL_Surface* half = decodeImage(path, w / 2, h / 2);    // a JPEG decodes smaller
//   writePng(screenshot, "shot.png");
//
// Threading: any thread; nothing here keeps state between calls.
#include <string>

struct SDL_Surface;

namespace tk {

// The pixel size from a PNG or JPEG header; false for anything else.
bool readImageSize(const std::string& path, int& width, int& height);

// The picture as an ARGB8888 surface (the caller frees it), or null when
// the file cannot be read or decoded. A PNG comes at its own size; a JPEG
// at the smallest eighth of its size that is still at least `atLeastWidth`
// × `atLeastHeight` (0, 0: its own size), which is much cheaper to decode.
// `opaque`, when given, tells whether every pixel has alpha 255.
SDL_Surface* decodeImage(const std::string& path, int atLeastWidth = 0, int atLeastHeight = 0,
                         bool* opaque = nullptr);

// The pixel size decodeImage would decode the picture at (its own size, or a
// JPEG's eighth as above), so that callers can tell what a decode will hold
// in memory before starting it; false when the file cannot be read.
bool decodedSize(const std::string& path, int atLeastWidth, int atLeastHeight, int& width, int& height);

// Writes the surface as an 8-bit RGB PNG; false when it cannot be written.
bool writePng(SDL_Surface* surface, const std::string& path);

}  // namespace tk
