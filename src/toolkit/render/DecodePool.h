#pragma once
// DecodePool: makes the pixels of pictures, one on the calling thread or
// many side by side on short-lived helper threads. A picture is read from
// the files it was kept in on an earlier run (PictureCache) or decoded at
// the size it is drawn at (a JPEG shown smaller decodes at a fraction of
// its size), stretched with the software renderer's own linear filter, and
// kept in those files for the next run.
//
// Before the first frame of a scene, the pictures it needs are made at
// once: the largest first, in groups that hold a bounded amount of decoded
// memory, with up to three helpers for the large ones. The textures they
// are written into are made one after the other on the calling thread
// (SDL's renderer is that thread's) while the helpers already fill the ones
// made.
//
// Threading: makeAll() is called on the UI thread and returns when every
// helper has been joined; the helpers touch only their own job's pixels,
// the image files and PictureCache (which takes loads and saves from any
// thread). fill() and scaleInto() run on any thread.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/render/Coverage.h"

#include <SDL_rect.h>

struct SDL_Surface;
struct SDL_Texture;

namespace tk {

class PictureCache;

// A picture to make: the part `part` of an image file (all of it when
// `whole`) at `width` × `height` pixels, known by `key`. A picture drawn by
// pixel-for-pixel copies alone (`foldable`) may be kept smaller: its alike
// columns folded, and, when those copies are our own (`ownCopies`), its
// alike rows kept once or the picture halved (Coverage). `keptWidth` ×
// `keptHeight`, when set, is the size the picture files hold it at, and
// the size of the pixels to fill.
struct PictureRequest {
    std::string key, path;
    SDL_Rect part;
    bool whole;
    int width, height;
    bool foldable = false, ownCopies = false;
    int keptWidth = 0, keptHeight = 0;
    int fillWidth() const { return keptWidth > 0 ? keptWidth : width; }
    int fillHeight() const { return keptHeight > 0 ? keptHeight : height; }
};

class DecodePool {
public:
    // Fills `width` × `height` ARGB8888 pixels with the part `src` (whole
    // when null) of `source`, by the same steps as a scaled software copy:
    // a plain copy at the same size, otherwise the linear stretch between
    // surfaces of one format.
    static bool scaleInto(SDL_Surface* source, const SDL_Rect* src, void* pixels, int pitch, int width, int height);
    // Fills a request's pixels (fillWidth() × fillHeight()) and finds what
    // their alpha tells a copy; `files` may be null (nothing kept). A
    // picture made at full size and found worth keeping smaller is packed
    // into the first rows of the pixels, back to back, in the form its
    // coverage says. False when its pixels could not be made; a request
    // of a kept size the files no longer hold it at fails too, and is to
    // be made again without one.
    static bool fill(const PictureRequest& request, void* pixels, int pitch, Coverage& coverage,
                     const PictureCache* files);

    // A locked texture of `width` × `height` (a request's fill size) for pixels to be written into,
    // made on the calling thread; null when it cannot be made.
    using NewTexture = std::function<SDL_Texture*(int width, int height, void*& pixels, int& pitch)>;
    // Hands each made texture back, with the pixels it was given (still
    // locked), on the calling thread; `filled` false when its pixels could
    // not be made.
    using Made = std::function<void(const PictureRequest&, SDL_Texture*, void* pixels, int pitch, bool filled,
                                    const Coverage&)>;
    static void makeAll(const std::vector<PictureRequest>& requests, const PictureCache* files,
                        const NewTexture& newTexture, const Made& made);
};

}  // namespace tk
