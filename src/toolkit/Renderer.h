#pragma once
// Renderer: the one drawing path of the toolkit, for the window and for
// offscreen tests alike, over an SDL_Renderer.
//
// Everything is drawn in design units through a node's world transform; the
// renderer maps design units to pixels through its viewport: (origin.x + x ·
// scale, origin.y + (visibleHeight − y) · scale). A viewport that does not
// fill the surface (a window resized to another shape shows the app
// letterboxed) also clips everything drawn to it. Textured quads that are a
// rotation of a scaled rectangle (the usual
// case, including 180° turns, mirrored and stretched controls) go through
// SDL's copy with rotation so they are filtered smoothly; sheared ones fall
// back to triangle geometry.
//
// Pictures are scaled once, not every frame. An image file is decoded when it
// is first drawn, at the size it is drawn at (a JPEG shown smaller decodes
// at a fraction of its size), stretched with the software renderer's own
// linear filter into a texture of exactly that pixel size, and the decoded
// pixels are dropped: a frame then only copies the texture, and an opaque
// one without blending. A picture keeps the pixel size it was first given for
// as long as it is drawn at the same scale, so that moving it by a fraction
// of a pixel (1012 rows here, 1013 there) never makes a second copy (the
// drawer holds a KeptSize for that); where it lands a row or a column off
// its kept size, it is copied in two halves, so that its edges still fall
// where a scaled copy's would. Pictures that lie wholly outside the target
// or the clip are neither drawn nor decoded. Textures are kept up to a
// budget of a few screens, the least recently drawn going first.
//
// Onto an offscreen software target, pictures and text copied pixel for
// pixel are blended by our own loops (Blend.h) instead of SDL's, to the
// same levels: SDL's tinted copies take its slowest, per-pixel generic path,
// and ours skip the air and copy the opaque.
//
// Threading: UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "toolkit/Blend.h"
#include "toolkit/Geometry.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace tk {

// An image file, shared. Its size is read from the file's header at once;
// its pixels are decoded only when it is drawn (Renderer), so screens that
// hand over before they are ever shown cost no decoding.
struct Image {
    std::string path;
    int width = 0, height = 0;
};

// The whole-pixel size a drawn picture keeps, held by whatever draws it (a
// sprite): while the picture is drawn at the same scale it keeps the size of
// its first copy, where the rounding of its edges would otherwise give it a
// row more or less at every other position.
struct KeptSize {
    long scaledWidth = -1, scaledHeight = -1;  // 1/8 pixels, along its axes
    int width = 0, height = 0;
};

class Resources;
class PictureCache;

// The images of one runtime, by the name the screens use, each loaded once.
class ImageCache {
public:
    explicit ImageCache(const Resources& resources) : m_resources(resources) {}
    // Loads through the resource search paths; null when the file is missing
    // or cannot be decoded.
    std::shared_ptr<Image> get(const std::string& name);
    void clear() { m_images.clear(); }

private:
    const Resources& m_resources;
    std::unordered_map<std::string, std::shared_ptr<Image>> m_images;
};

// Where the visible area lies on the surface, in pixels.
struct Viewport {
    float scale = 1;          // pixels per design unit
    float visibleHeight = 0;  // design units
    Rect pixels;              // the visible area on the surface (top-left origin)
    bool fillsSurface = true; // no bars around it: nothing to clip
};

class Renderer {
public:
    Renderer(SDL_Renderer* sdl, const Viewport& viewport);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return m_sdl; }
    float pixelScale() const { return m_view.scale; }
    float visibleHeight() const { return m_view.visibleHeight; }
    const Viewport& viewport() const { return m_view; }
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
    void drawInto(SDL_Surface* target);
    // Pictures are read from this cache when kept there, and kept there
    // when decoded (null: always decoded).
    void keepPicturesIn(const PictureCache* files) { m_files = files; }

    // A frame's drawing goes between these; the end trims the textures kept
    // to their budget.
    void beginFrame();
    void endFrame();

    // A pass that draws nothing and only notes the pictures a frame needs
    // and has not got; decodeCollected() then makes them all at once, the
    // large ones side by side on helper threads. Before the first frame of
    // a scene this turns several decodes in a row into the longest one.
    void beginCollecting();
    bool collecting() const { return m_collecting; }
    void decodeCollected();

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
    SDL_Texture* createTexture(SDL_Surface* surface);
    SDL_Texture* createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                               std::vector<SDL_Rect>* ink = nullptr);
    // The parts of ARGB8888 pixels that are not wholly transparent, as bands
    // of rows each cut to the columns their ink spans (a text's lines).
    // Blending leaves a pixel of alpha 0 as it was, so copying only these
    // gives the same frame, and text is mostly air.
    static std::vector<SDL_Rect> inkBands(const void* pixels, int pitch, int width, int height);
    // What a texture's alpha tells a copy of it. An opaque texture, or its
    // opaque core, drawn unmodulated replaces what lies beneath: it is copied
    // without blending, which gives the same pixels much faster. Of a text,
    // only its ink bands (inkBands) need copying.
    struct Coverage {
        bool opaque = false;
        SDL_Rect core{0, 0, 0, 0};
        const std::vector<SDL_Rect>* ink = nullptr;
    };
    // The largest block of rows whose middle is wholly opaque, cut to the
    // columns all of them are opaque in (empty when there is none worth it).
    static SDL_Rect opaqueCore(const void* pixels, int pitch, int width, int height);
    // Copies a texture of exactly the placement's picture size (`texW` ×
    // `texH`, which may be the size it kept from an earlier placement).
    void copyPlaced(SDL_Texture* texture, int texW, int texH, const Placement& placement, Color4B modulate,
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
    void pushClip(Rect world);
    void popClip();

    // Starts a frame's picture: the visible area in `color`, and the bars
    // around a viewport that does not fill the surface in `bars`. Held back
    // until the first drawing: a first picture that covers the visible area
    // opaquely (a screen's background) makes the area's fill needless.
    void clear(Color4B color, Color4B bars = {0, 0, 0, 255});

    // Bytes held in cached picture textures (benchmarks and tests).
    std::size_t cachedBytes() const { return m_cachedBytes; }
    std::size_t cachedTextures() const { return m_pictures.size(); }

private:
    struct PixelPoint { float x, y; };
    PixelPoint toPixels(Vec2 design) const;
    void fillPolygon(const std::vector<Vec2>& local, const Affine& world, Color4B color);
    void applyClip();
    void clearIfPending();
    bool outsideTarget(const PixelPoint (&corners)[4]) const;
    // What is drawn on without a clip of its own: the viewport's pixels.
    SDL_Rect visibleArea() const;

    // One picture texture: a part of an image file at one size.
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        Coverage coverage;
        std::uint64_t lastDrawn = 0;
    };
    Picture* pictureFor(const Image& image, const SDL_Rect& src, int width, int height);
    Picture* keep(const std::string& key, SDL_Texture* texture, int width, int height, const Coverage& coverage);
    // A streaming texture, locked for its pixels to be written; null when
    // it cannot be made.
    SDL_Texture* newPictureTexture(int width, int height, void*& pixels, int& pitch);
    void trimPictures();
    static blend::Mode blendOf(SDL_Texture* texture);
    bool sdlMapsPixelsAsIs() const;
    void copyDirect(const void* pixels, int pitch, const SDL_Rect& from, int x, int y, blend::Mode mode, Color4B mod);

    // A picture a collecting pass found missing.
    struct Request {
        std::string key, path;
        SDL_Rect part;
        bool whole;
        int width, height;
    };

    SDL_Renderer* m_sdl;
    SDL_Surface* m_target = nullptr;
    const PictureCache* m_files = nullptr;
    Viewport m_view;
    int m_outputW = 0, m_outputH = 0;
    std::shared_ptr<const void> m_token = std::make_shared<int>(0);
    std::unordered_map<std::string, Picture> m_pictures;
    std::size_t m_cachedBytes = 0;
    std::size_t m_budgetBytes = 0;
    std::uint64_t m_frame = 0;
    bool m_collecting = false;
    std::optional<Color4B> m_pendingClear, m_pendingBars;
    std::vector<Request> m_requests;
    std::unordered_set<std::string> m_wanted;
    std::vector<Rect> m_clips;  // pixel rectangles
};

}  // namespace tk
