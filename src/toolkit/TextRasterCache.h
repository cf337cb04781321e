#pragma once
// TextRasterCache: where labels keep their rasterised text from one run to
// the next. A returning user's first screen shows the same texts as the
// last time, and rasterising them (opening the fonts, shaping, breaking
// lines, drawing glyphs) is a fifth to a third of the start; read back,
// they cost a copy. The toolkit only calls through it: the host plugs in
// the keeping it has, or none, and then every text is rasterised.
//
// A raster is known by a key of everything that shapes it (the font file
// and its stamp, the pixel sizes, the wrap width, the alignment, the text,
// the versions of the font libraries); the label builds it. A cache answers
// with the very raster it was given, or not at all.
//
//   runtime.textRasters().install(std::make_unique<MyCache>());  // before the first label
//
// Threading: UI thread only, like the labels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {

class TextRasterCache {
public:
    virtual ~TextRasterCache() = default;

    // Text rasterised white on clear: only its coverage is kept, one byte a
    // pixel, rows back to back.
    struct Raster {
        int width = 0, height = 0;
        int lines = 0;
        int lastLineEnd = 0;  // pixels: the pen advance of the last line
        std::vector<std::uint8_t> alpha;
    };

    virtual bool load(const std::string& key, Raster& raster) = 0;
    virtual void save(const std::string& key, const Raster& raster) = 0;
    // Drops everything kept and keeps nothing more this run: the texts of
    // a screen can be hers (her weeks, her dates), and she deleted her data.
    virtual void forget() = 0;
};

// The runtime's one place for a cache (none: every load misses).
class TextRasterCacheSlot final : public TextRasterCache {
public:
    void install(std::unique_ptr<TextRasterCache> cache) { m_cache = std::move(cache); }
    TextRasterCache* installed() const { return m_cache.get(); }

    bool load(const std::string& key, Raster& raster) override { return m_cache && m_cache->load(key, raster); }
    void save(const std::string& key, const Raster& raster) override {
        if (m_cache) m_cache->save(key, raster);
    }
    void forget() override {
        if (m_cache) m_cache->forget();
    }

private:
    std::unique_ptr<TextRasterCache> m_cache;
};

}  // namespace tk
