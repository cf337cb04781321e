#pragma once
// PictureFiles: pictures as the renderer makes them (decoded and scaled to
// the pixel size they are drawn at), kept in files from one run to the next,
// so that a returning user's first frame reads its pictures instead of
// decoding and scaling them again (most of a start on home). The pixels
// read back are the very pixels made before, so nothing drawn changes.
//
// A file is used only when everything matches: the picture's key (image
// path, part and pixel size), the image file's size and modification time,
// and a checksum of the pixels; anything else (an updated asset, a file cut
// short or damaged) is decoded as if no file were kept, and written anew.
// Files are written under a temporary name and renamed into place, so a
// run stopped half-way leaves no half file under the real name.
//
// The folder is held to a budget: when it is given, the files least
// recently used (a file read is marked used) go first until the rest fit,
// and pieces a stopped run left behind go too.
//
// Off until given a folder (tests and tools keep nothing).
//
// Threading: load and save from any threads at once (the renderer decodes
// on helper threads); setFolder on the UI thread before any drawing.
#include <cstddef>
#include <string>

namespace nm {

class PictureFiles {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(128) << 20;
    // Where the files go; made (owner only) on the first save. Empty: off.
    // Trims what is kept there to `budgetBytes`.
    void setFolder(std::string folder, std::size_t budgetBytes = kDefaultBudget);
    const std::string& folder() const { return m_folder; }
    bool enabled() const { return !m_folder.empty(); }

    // What the renderer knows of a picture besides its pixels.
    struct Coverage {
        bool opaque = false;
        struct {
            int x = 0, y = 0, w = 0, h = 0;
        } core;
    };

    // Fills `width` × `height` ARGB8888 pixels (pitch in bytes) with the
    // picture kept for `key`, made from the image file `source`; false,
    // leaving the pixels to be decoded, when there is none that matches.
    bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width, int height,
              Coverage& coverage) const;
    // Keeps the picture for the next run; a failure only costs that run a decode.
    void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
              int height, const Coverage& coverage) const;

private:
    std::string fileFor(const std::string& key) const;
    std::string m_folder;
};

}  // namespace nm
