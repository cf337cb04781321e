#pragma once
// PictureCache: where the renderer keeps the pictures it makes (decoded and
// scaled to the pixel size they are drawn at) from one run to the next, so
// that a returning user's first frame reads them instead of decoding them
// again. The toolkit only calls through it: the host plugs in the keeping
// it has (the desktop keeps files in the data folder), or none, and then
// every picture is decoded.
//
// A cache answers with the very pixels it was given, or not at all: any
// doubt about what it holds is a miss, and the picture is decoded.
//
//   runtime.pictures().install(std::make_unique<MyCache>());  // before drawing
//
// Threading: load and save are called from the renderer's helper threads,
// several at once; install on the UI thread before anything is drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL_rect.h>

namespace tk {

class PictureCache {
public:
    virtual ~PictureCache() = default;

    // What the renderer knows of a picture besides its pixels.
    // The pixels may be a smaller form of the picture: its alike columns
    // [foldFrom, foldTo) kept as their first foldTile, each row kept
    // standing for rowRepeats of its rows in turn (empty: one each), or
    // half its size each way (halved); the picture's own size is then
    // pictureWidth × pictureHeight (0 on a save: the pixels' size).
    struct Coverage {
        bool opaque = false;
        SDL_Rect core{0, 0, 0, 0};
        int foldFrom = 0, foldTo = 0, foldTile = 0;
        std::vector<std::uint32_t> rowRepeats;
        bool halved = false;
        int pictureWidth = 0, pictureHeight = 0;
    };

    // Fills `width` × `height` ARGB8888 pixels (pitch in bytes) with the
    // picture kept for `key`, made from the image file `source`; false,
    // leaving the pixels to be decoded, when there is none that matches.
    virtual bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width,
                      int height, Coverage& coverage) const = 0;
    // The pixel size of what is kept for `key`, read cheaply so that a
    // buffer of that size can be made for load; false when none is kept.
    virtual bool keptSize(const std::string& /*key*/, int& /*width*/, int& /*height*/) const { return false; }
    // Keeps the picture for the next run; a failure only costs that run a decode.
    virtual void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
                      int height, const Coverage& coverage) const = 0;
};

// The runtime's one place for a cache: renderers keep its address for good,
// and it forwards to the cache installed (none: every load misses).
class PictureCacheSlot final : public PictureCache {
public:
    // Takes the cache; null takes it out.
    void install(std::unique_ptr<PictureCache> cache) { m_cache = std::move(cache); }
    const PictureCache* installed() const { return m_cache.get(); }

    bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width, int height,
              Coverage& coverage) const override {
        return m_cache && m_cache->load(key, source, pixels, pitch, width, height, coverage);
    }
    bool keptSize(const std::string& key, int& width, int& height) const override {
        return m_cache && m_cache->keptSize(key, width, height);
    }
    void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
              int height, const Coverage& coverage) const override {
        if (m_cache) m_cache->save(key, source, pixels, pitch, width, height, coverage);
    }

private:
    std::unique_ptr<PictureCache> m_cache;
};

}  // namespace tk
