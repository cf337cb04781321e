#pragma once
// Renderer: the one drawing path of the toolkit, for the window and for
// offscreen tests alike, over an SDL_Renderer. It is the frame's draw walk:
// nodes hand it what to draw in design units under their world transform,
// and it places each piece on the target and picks the cheapest copy that
// gives the same pixels. It composes the rooms of toolkit/render/:
//
//   RenderTarget     the surface: design units to pixels, clips, the
//                    held-back clear
//   PictureTextures  textures of pictures at their drawn size, and their
//                    cache (DecodePool makes their pixels, on helper
//                    threads before a scene's first frame)
//   Coverage         what a texture's alpha tells a copy (opaque cores,
//                    a text's ink bands), and a panel's alike columns and
//                    rows kept once
//   Halved           a soft backdrop kept at half its size, doubled back
//                    by our own copies
//   DirectCopy       our own blending into an offscreen software target
//   Covers           what later opaque pictures hide, left undrawn
//   ImageCache       image files by name, their size read from the header
//
// Textured quads that are a rotation of a scaled rectangle (the usual
// case, including 180° turns, mirrored and stretched controls) go through
// SDL's copy with rotation so they are filtered smoothly; sheared ones fall
// back to triangle geometry.
//
// A picture keeps the pixel size it was first given for as long as it is
// drawn at the same scale, so that moving it by a fraction of a pixel (1012
// rows here, 1013 there) never makes a second copy (the drawer holds a
// KeptSize for that); where it lands a row or a column off its kept size,
// it is copied in two halves, so that its edges still fall where a scaled
// copy's would. Pictures that lie wholly outside the target or the clip are
// neither drawn nor decoded.
//
// Threading: UI thread only (the decode pool's helpers live and die inside
// decodeCollected()).
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/Geometry.h"
#include "toolkit/render/Coverage.h"
#include "toolkit/render/Covers.h"
#include "toolkit/render/DirectCopy.h"
#include "toolkit/render/ImageCache.h"
#include "toolkit/render/PictureTextures.h"
#include "toolkit/render/RenderTarget.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace tk {

// The whole-pixel size a drawn picture keeps, held by whatever draws it (a
// sprite): while the picture is drawn at the same scale it keeps the size of
// its first copy, where the rounding of its edges would otherwise give it a
// row more or less at every other position.
struct KeptSize {
    long scaledWidth = -1, scaledHeight = -1;  // 1/8 pixels, along its axes
    int width = 0, height = 0;
};

class PictureCache;

class Renderer {
public:
    Renderer(SDL_Renderer* sdl, const Viewport& viewport);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return m_target.sdl(); }
    float pixelScale() const { return m_target.viewport().scale; }
    float visibleHeight() const { return m_target.viewport().visibleHeight; }
    const Viewport& viewport() const { return m_target.viewport(); }
    // Alive as long as this renderer: a texture made by it may be destroyed
    // while its token can still be locked, and must be remade by another
    // renderer once it cannot (SDL frees a renderer's textures with it).
    std::weak_ptr<const void> token() const { return m_token; }
    bool owns(const std::weak_ptr<const void>& token) const { return token.lock() == m_token; }

    // The surface the software renderer behind `sdl` draws into, when we
    // hold it (an offscreen target): upright pixel-for-pixel copies of
    // ARGB8888 textures are then written straight into it (Blend.h), with
    // SDL's own arithmetic but without its per-pixel generic paths. Only an
    // XRGB8888 (SDL_PIXELFORMAT_RGB888) surface is taken; null stops it.
    void drawInto(SDL_Surface* target) {
        m_direct.drawInto(target);
        m_pictures.drawnByOwnCopies(m_direct.active());
    }
    // Pictures are read from these files when kept there, and kept there
    // when decoded (null: always decoded).
    void keepPicturesIn(const PictureCache* files) { m_pictures.keepPicturesIn(files); }

    // A frame's drawing goes between these; the end trims the textures kept
    // to their budget.
    void beginFrame() { m_pictures.beginFrame(); }
    void endFrame();

    // A pass that draws nothing and only notes the pictures a frame needs
    // and has not got; decodeCollected() then makes them all at once, the
    // large ones side by side on helper threads. Before the first frame of
    // a scene this turns several decodes in a row into the longest one.
    void beginCollecting() { m_pictures.beginCollecting(); }
    bool collecting() const { return m_planning || m_pictures.collecting(); }
    void decodeCollected() { m_pictures.decodeCollected(); }

    // A pass that draws nothing and only notes where pictures will replace
    // what lies beneath them (Covers.h); the frame drawn after it, until
    // endFrame(), leaves out what they hide. Nodes see it as collecting().
    void beginPlanning();
    void endPlanning();

    // Where a textured rectangle lands on the target.
    struct Placement {
        bool copy = false;     // a rotated or mirrored rectangle: one SDL copy
        SDL_FRect rect{};      // the copy's target rectangle, as SDL gets it
        double degrees = 0;    // clockwise
        bool flipV = false;
        float width = 0, height = 0;  // along the picture's own axes, in pixels
        // The pixel size SDL scales the picture to for this copy.
        int pixelWidth() const { return int(rect.w); }
        int pixelHeight() const { return int(rect.h); }
    };
    // Null when the rectangle collapses to nothing or lies wholly outside
    // the target and the clip.
    std::optional<Placement> place(Rect dst, const Affine& world) const;

    // Draws the part `src` (image pixels; w or h 0 = whole) of the image onto
    // the local rectangle `dst` (design units) under `world`; `keep`, when
    // given, keeps its pixel size while it moves.
    void drawImage(const Image& image, Rect src, Rect dst, const Affine& world, Color4B modulate,
                   KeptSize* keep = nullptr);
    // The image cut in nine: corners keep their size, edges and centre
    // stretch to fill `dst`. `inset` is the corner size in image pixels.
    void drawNineSlice(const Image& image, int inset, Rect dst, const Affine& world, Color4B modulate);

    // Makes a texture of a surface (ARGB8888 for scaling), or of its part
    // `src` (whole when null) stretched to `width` × `height` pixels as a
    // copy would stretch it; the caller owns it. `ink`, when given, gets the
    // texture's ink bands (inkBands).
    SDL_Texture* createTexture(SDL_Surface* surface) { return m_pictures.createTexture(surface); }
    SDL_Texture* createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                               std::vector<SDL_Rect>* ink = nullptr) {
        return m_pictures.createTexture(surface, src, width, height, ink);
    }
    // What a texture's alpha tells a copy of it (Coverage.h).
    using Coverage = tk::Coverage;
    static std::vector<SDL_Rect> inkBands(const void* pixels, int pitch, int width, int height) {
        return Coverage::inkBands(pixels, pitch, width, height);
    }
    static SDL_Rect opaqueCore(const void* pixels, int pitch, int width, int height) {
        return Coverage::opaqueCore(pixels, pitch, width, height);
    }
    // Copies a texture of exactly the placement's picture size (`texW` ×
    // `texH`, which may be the size it kept from an earlier placement).
    // False, drawing nothing, for a picture kept in a form this copy cannot
    // draw (halved, or rows folded: it is to be made whole first).
    bool copyPlaced(SDL_Texture* texture, int texW, int texH, const Placement& placement, Color4B modulate,
                    const Coverage& coverage);

    // Draws the part `src` (texture pixels; w or h 0 = whole) of the texture
    // onto the local rectangle `dst` (design units) under `world`, scaling
    // it in the copy.
    void drawTexture(SDL_Texture* texture, int texW, int texH, Rect src, Rect dst,
                     const Affine& world, Color4B modulate);

    void fillRect(Rect local, const Affine& world, Color4B color);
    void fillRoundedRect(Rect local, float radius, const Affine& world, Color4B color);
    void drawLine(Vec2 from, Vec2 to, float width, const Affine& world, Color4B color);
    void fillCircle(Vec2 centre, float radius, const Affine& world, Color4B color);

    // Restricts drawing to a design-space rectangle (intersected with the
    // current clip, and always with the viewport) until the matching pop.
    void pushClip(Rect world) { m_target.pushClip(world); }
    void popClip() { m_target.popClip(); }

    // Starts a frame's picture: the visible area in `color`, and the bars
    // around a viewport that does not fill the surface in `bars`. Held back
    // until the first drawing: a first picture that covers the visible area
    // opaquely (a screen's background) makes the area's fill needless.
    void clear(Color4B color, Color4B bars = {0, 0, 0, 255});

    // Bytes held in cached picture textures (benchmarks and tests).
    std::size_t cachedBytes() const { return m_pictures.cachedBytes(); }
    std::size_t cachedTextures() const { return m_pictures.cachedTextures(); }
    // Pixels of the last frame left undrawn under later opaque pictures.
    std::size_t pixelsLeftOut() const { return m_covers.leftOut(); }

private:
    using PixelPoint = RenderTarget::PixelPoint;
    PixelPoint toPixels(Vec2 design) const { return m_target.toPixels(design); }
    void fillPolygon(const std::vector<Vec2>& local, const Affine& world, Color4B color);
    void noteCover(const SDL_Rect& rect);

    RenderTarget m_target;
    DirectCopy m_direct;
    PictureTextures m_pictures;
    Covers m_covers;
    bool m_planning = false;
    std::vector<SDL_Rect> m_pieces;  // of one copy, cut around the covers
    std::shared_ptr<const void> m_token = std::make_shared<int>(0);
};

}  // namespace tk
