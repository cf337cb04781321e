#pragma once
// TextRasterFile: the toolkit's text raster cache kept in one file beside
// the kept pictures, holding the texts of the first screen of the last run.
// The whole file is read when the cache is made (a few hundred kilobytes at
// most: one byte a pixel); texts are answered from memory; flush() writes
// the texts this run's first screen used, once, when any of them was new,
// beside the frames that follow.
// Later texts are not kept: they are not on the way to a first frame, and a
// text that changes every second would rewrite the file every second.
//
// A file is used only as a whole and only when everything matches: its
// magic, its size, every entry's bounds, and a hash over all its bytes; a
// file that is not a plain file (a pipe, a folder, a link) is not opened to
// be read. Any doubt is a miss, and the texts are rasterised again. It is
// written under a temporary name and renamed into place.
//
//   ctx.textRasters().install(std::make_unique<nm::TextRasterFile>(dataDir + "/pictures/texts.kept"));
//
// Threading: UI thread only, like the labels; the file is written on a
// helper thread of its own, which owns what it writes.
#include <cstddef>
#include <string>
#include <thread>
#include <unordered_map>

#include "toolkit/TextRasterCache.h"

namespace nm {

class TextRasterFile final : public tk::TextRasterCache {
public:
    static constexpr std::size_t kMaxBytes = std::size_t(8) << 20;
    explicit TextRasterFile(std::string path);
    ~TextRasterFile() override;
    TextRasterFile(const TextRasterFile&) = delete;
    TextRasterFile& operator=(const TextRasterFile&) = delete;

    bool load(const std::string& key, Raster& raster) override;
    void save(const std::string& key, const Raster& raster) override;
    // Writes what this run's texts were when any was new, on a helper
    // thread that the destructor waits for; nothing is kept after it.
    void flush();
    // Removes the file; nothing is kept from then on.
    void forget() override;

    std::size_t keptCount() const { return m_kept.size(); }

private:
    std::string m_path;
    std::unordered_map<std::string, Raster> m_kept;     // read from the file
    std::unordered_map<std::string, Raster> m_thisRun;  // answered or saved since
    std::size_t m_thisRunBytes = 0;
    bool m_changed = false;
    bool m_closed = false;
    std::thread m_writer;
};

}  // namespace nm
