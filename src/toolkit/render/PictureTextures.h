#pragma once
// PictureTextures: the textures pictures are drawn from, and their cache.
// Pictures are scaled once, not every frame: an image file is made into a
// texture of exactly the pixel size it is drawn at (DecodePool), and a frame
// then only copies the texture. One texture is one part of an image at one
// size, known by a key of both. They are kept up to a budget of a few
// screens, the least recently drawn going first, and never one drawn in the
// frame under way.
//
// Textures are streaming, so that pictures and text are written straight
// into the texture's own memory: no second copy of them. In the browser,
// where a streaming texture keeps a zeroed copy of its pixels in the
// program's memory besides the one the page's GL holds, a texture is
// written once from memory freed at once instead.
//
// A collecting pass (a frame walked without drawing) only notes the pictures
// it needs and has not got; decodeCollected() then makes them all at once.
//
// Threading: UI thread only, like the SDL renderer that owns the textures;
// decodeCollected() lends the pixels of textures it has just made to the
// decode pool's helpers and takes them back before it returns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "toolkit/render/Coverage.h"
#include "toolkit/render/DecodePool.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace tk {

struct Image;
class PictureCache;

class PictureTextures {
public:
    // One picture texture: a part of an image file at one size.
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        Coverage coverage;
        std::uint64_t lastDrawn = 0;
    };

    PictureTextures(SDL_Renderer* sdl, std::size_t budgetBytes) : m_sdl(sdl), m_budgetBytes(budgetBytes) {}
    ~PictureTextures();
    PictureTextures(const PictureTextures&) = delete;
    PictureTextures& operator=(const PictureTextures&) = delete;

    // Pictures are read from these files when kept there, and kept there
    // when made (null: always decoded).
    void keepPicturesIn(const PictureCache* files) { m_files = files; }

    // A frame's drawing goes between these; the end trims the textures kept
    // to their budget.
    void beginFrame() { ++m_frame; }
    void endFrame();

    void beginCollecting();
    bool collecting() const { return m_collecting; }
    void decodeCollected();

    // The texture of the part `src` of the image at `width` × `height`
    // pixels, marked drawn in this frame; made now when missing, or, while
    // collecting, noted (null). Null when it cannot be made. Valid until
    // the next endFrame().
    // `foldable`: for pixel-for-pixel copies only, which follow
    // coverage.fold and coverage.halved; the texture may then be smaller
    // than `width` × `height`.
    Picture* pictureFor(const Image& image, const SDL_Rect& src, int width, int height, bool foldable = false);

    // Makes a texture of a surface (ARGB8888 for scaling), or of its part
    // `src` (whole when null) stretched to `width` × `height` pixels as a
    // copy would stretch it; the caller owns it. `ink`, when given, gets the
    // texture's ink bands (Coverage::inkBands).
    SDL_Texture* createTexture(SDL_Surface* surface);
    SDL_Texture* createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                               std::vector<SDL_Rect>* ink);

    std::size_t cachedBytes() const { return m_cachedBytes; }
    std::size_t cachedTextures() const { return m_pictures.size(); }

    // Pictures drawn by copies may be kept in forms only our own copies
    // into our own surface draw (a soft backdrop halved, render/Halved.h;
    // a panel's alike rows once): only while those copies are made.
    void drawnByOwnCopies(bool own) { m_ownCopies = own; }
    // A picture kept in a form only our own copies draw (halved, or rows
    // folded) given every row again, for a copy that cannot draw that
    // form; false, leaving it as it was, when that cannot be done.
    bool makeWhole(Picture& picture);

private:
    Picture* keep(const std::string& key, SDL_Texture* texture, int width, int height, const Coverage& coverage);
    // The texture to keep for a picture made whole into `full`: `full`
    // itself, or a smaller one of the form the fill packed into `pixels`
    // (null when that cannot be made).
    SDL_Texture* kept(SDL_Texture* full, const void* pixels, int width, int height, const Coverage& coverage);
    // Writes back the pixels a request was filled into (pixelsWritten) and
    // keeps what they hold;
    // one filled at a kept size the files no longer match is made again
    // whole.
    Picture* settle(const PictureRequest& request, SDL_Texture* texture, void* pixels, int pitch,
                    bool filled, const Coverage& coverage);
    Picture* makeNow(const PictureRequest& request);
    // A texture and the memory its pixels are to be written into, which
    // pixelsWritten() gives back (and, `filled`, shows); null when it cannot
    // be made. A texture not filled is the caller's to destroy.
    SDL_Texture* newPictureTexture(int width, int height, void*& pixels, int& pitch);
    static void pixelsWritten(SDL_Texture* texture, void* pixels, int pitch, bool filled);
    void trim();

    SDL_Renderer* m_sdl;
    const PictureCache* m_files = nullptr;
    std::unordered_map<std::string, Picture> m_pictures;
    std::size_t m_cachedBytes = 0;
    std::size_t m_budgetBytes;
    std::uint64_t m_frame = 0;
    bool m_collecting = false;
    bool m_ownCopies = false;
    std::vector<PictureRequest> m_requests;
    std::unordered_set<std::string> m_wanted;
};

}  // namespace tk
