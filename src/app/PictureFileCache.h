#pragma once
// PictureFileCache: the toolkit's picture cache kept in files of the data
// folder (platform/PictureFiles.h), so that the next start reads the
// pictures as drawn instead of decoding them again.
//
//   ctx.pictures().install(std::make_unique<nm::PictureFileCache>(dataDir + "/pictures"));
//
// Threading: as PictureFiles: load and save from any threads at once.
#include <cstddef>
#include <string>

#include "platform/PictureFiles.h"
#include "toolkit/PictureCache.h"

namespace nm {

class PictureFileCache final : public tk::PictureCache {
public:
    // Trims what is kept in `folder` to `budgetBytes` at once.
    explicit PictureFileCache(std::string folder, std::size_t budgetBytes = PictureFiles::kDefaultBudget);

    bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width, int height,
              Coverage& coverage) const override;
    bool keptSize(const std::string& key, int& width, int& height) const override {
        return m_files.keptSize(key, width, height);
    }
    void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
              int height, const Coverage& coverage) const override;

    const PictureFiles& files() const { return m_files; }

private:
    PictureFiles m_files;
};

}  // namespace nm
