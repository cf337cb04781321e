#pragma once
// PictureFiles: pictures as the renderer makes them (decoded and scaled to
// the pixel size they are drawn at), kept in files from one run to the next,
// so that a returning user's first frame reads its pictures instead of
// decoding and scaling them again (most of a start on home). The pixels
// read back are the very pixels made before, so nothing drawn changes.
//
// A file is used only when everything matches: the picture's key (image
// path, part and pixel size), the image file's size and modification time,
// the file's own size, and a hash over its header, key, row runs and pixels; anything
// else (an updated asset, a file cut short or damaged, a header from another
// version, something that is not a plain file under the name) is a miss, and
// the picture is decoded and written anew. Only regular files are opened,
// never through a link, and never so that a pipe could hold the read up.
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
// on helper threads); setFolder before any load or save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nm {

class PictureFiles {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(128) << 20;
    // Where the files go; made (owner only) on the first save. Empty: off.
    // Trims what is kept there to `budgetBytes`.
    void setFolder(std::string folder, std::size_t budgetBytes = kDefaultBudget);
    const std::string& folder() const { return m_folder; }
    bool enabled() const { return !m_folder.empty(); }

    // What the renderer knows of a picture besides its pixels: whether every
    // pixel is opaque, and the opaque rectangle inside it.
    // The pixels may be a smaller form of the picture: its alike columns
    // [from, to) kept as their first `tile` (fold), each of its rows kept
    // standing for `rowRepeats` of its rows in turn (empty: one each), or
    // half its size each way (halved); `pictureWidth` × `pictureHeight` is
    // then its own size (0 on a save: the pixels' size).
    struct Coverage {
        bool opaque = false;
        struct {
            int x = 0, y = 0, w = 0, h = 0;
        } core;
        struct {
            int from = 0, to = 0, tile = 0;
        } fold;
        std::vector<std::uint32_t> rowRepeats;
        bool halved = false;
        int pictureWidth = 0, pictureHeight = 0;
    };

    // Fills `width` × `height` ARGB8888 pixels (pitch in bytes) with the
    // picture kept for `key`, made from the image file `source`; false,
    // leaving the pixels to be decoded, when there is none that matches
    // (the pixels may then hold anything).
    bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width, int height,
              Coverage& coverage) const;
    // The pixel size of the picture kept for `key` (its pixels, which may be
    // a smaller form of it), read from the file's header alone: a load
    // still checks all of it. False when nothing is kept under the name.
    bool keptSize(const std::string& key, int& width, int& height) const;
    // Keeps the picture for the next run; a failure only costs that run a decode.
    void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
              int height, const Coverage& coverage) const;

    // The name the picture for `key` is kept under.
    std::string fileFor(const std::string& key) const;

private:
    std::string m_folder;
};

// A 64-bit hash for telling a sound file from a damaged one (not against
// anyone who means harm): four lanes each take every fourth 8-byte word, and
// every bit of a word reaches every bit of its lane, so a changed, missing
// or moved stretch changes the value. Fed in pieces of any length it gives
// what one call over the same bytes end to end gives. Several times quicker
// than reading the bytes from the page cache.
class FileHash {
public:
    void add(const void* data, std::size_t bytes);
    std::uint64_t value() const;

private:
    std::uint64_t m_lanes[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0, 0x61C8864E7A143579ull};
    unsigned char m_carry[32]{};
    std::size_t m_carried = 0;
    std::uint64_t m_bytes = 0;
};

// All `bytes` read from (written to) `fd`, again after an interrupted call;
// false on an error or an early end. For the files kept beside the
// pictures too (the kept texts), which are read and written the same way.
bool readAll(int fd, void* into, std::size_t bytes);
bool writeAll(int fd, const void* from, std::size_t bytes);

}  // namespace nm
