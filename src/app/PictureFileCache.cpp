#include "app/PictureFileCache.h"

#include <utility>

namespace nm {

PictureFileCache::PictureFileCache(std::string folder, std::size_t budgetBytes) {
    m_files.setFolder(std::move(folder), budgetBytes);
}

bool PictureFileCache::load(const std::string& key, const std::string& source, void* pixels, int pitch, int width,
                            int height, Coverage& coverage) const {
    PictureFiles::Coverage kept;
    if (!m_files.load(key, source, pixels, pitch, width, height, kept)) return false;
    coverage.opaque = kept.opaque;
    coverage.core = {kept.core.x, kept.core.y, kept.core.w, kept.core.h};
    coverage.foldFrom = kept.fold.from;
    coverage.foldTo = kept.fold.to;
    coverage.foldTile = kept.fold.tile;
    coverage.rowRepeats = std::move(kept.rowRepeats);
    coverage.halved = kept.halved;
    coverage.pictureWidth = kept.pictureWidth;
    coverage.pictureHeight = kept.pictureHeight;
    return true;
}

void PictureFileCache::save(const std::string& key, const std::string& source, const void* pixels, int pitch,
                            int width, int height, const Coverage& coverage) const {
    PictureFiles::Coverage kept;
    kept.opaque = coverage.opaque;
    kept.core = {coverage.core.x, coverage.core.y, coverage.core.w, coverage.core.h};
    kept.fold = {coverage.foldFrom, coverage.foldTo, coverage.foldTile};
    kept.rowRepeats = coverage.rowRepeats;
    kept.halved = coverage.halved;
    kept.pictureWidth = coverage.pictureWidth;
    kept.pictureHeight = coverage.pictureHeight;
    m_files.save(key, source, pixels, pitch, width, height, kept);
}

}  // namespace nm
