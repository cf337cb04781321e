#include "platform/PictureFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace nm {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full,
                        kPrime3 = 0x165667B19E3779F9ull, kPrime4 = 0x85EBCA77C2B2AE63ull;

std::uint64_t turn(std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

// One word into a lane: the multiply spreads its low bits upward, the turn
// brings the high ones down, the second multiply spreads them again.
std::uint64_t round(std::uint64_t lane, std::uint64_t word) { return turn(lane + word * kPrime2, 31) * kPrime1; }

std::uint64_t word64(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Whole 32-byte stripes from `p`; returns how many bytes it took.
std::size_t stripes(std::uint64_t (&lanes)[4], const unsigned char* p, std::size_t bytes) {
    std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    std::size_t at = 0;
    for (; at + 32 <= bytes; at += 32) {
        a = round(a, word64(p + at));
        b = round(b, word64(p + at + 8));
        c = round(c, word64(p + at + 16));
        d = round(d, word64(p + at + 24));
    }
    lanes[0] = a, lanes[1] = b, lanes[2] = c, lanes[3] = d;
    return at;
}

}  // namespace

void FileHash::add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    m_bytes += bytes;
    if (m_carried > 0) {
        std::size_t take = std::min(bytes, sizeof m_carry - m_carried);
        std::memcpy(m_carry + m_carried, p, take);
        m_carried += take;
        p += take;
        bytes -= take;
        if (m_carried < sizeof m_carry) return;
        stripes(m_lanes, m_carry, sizeof m_carry);
        m_carried = 0;
    }
    std::size_t done = stripes(m_lanes, p, bytes);
    std::memcpy(m_carry, p + done, bytes - done);
    m_carried = bytes - done;
}

std::uint64_t FileHash::value() const {
    std::uint64_t v = turn(m_lanes[0], 1) + turn(m_lanes[1], 7) + turn(m_lanes[2], 12) + turn(m_lanes[3], 18);
    for (std::uint64_t lane : m_lanes) v = (v ^ round(0, lane)) * kPrime1 + kPrime4;
    v += m_bytes;
    std::size_t at = 0;
    for (; at + 8 <= m_carried; at += 8) v = turn(v ^ round(0, word64(m_carry + at)), 27) * kPrime1 + kPrime4;
    for (; at < m_carried; ++at) v = turn(v ^ (m_carry[at] * kPrime3), 11) * kPrime1;
    // The last bits reach every bit of the value.
    v ^= v >> 33;
    v *= kPrime2;
    v ^= v >> 29;
    v *= kPrime3;
    v ^= v >> 32;
    return v;
}

namespace {

// Raw, in this machine's byte order: the files never leave it. The hash is
// the last field and covers every byte before it, the key, the row runs and
// the pixels.
struct Header {
    char magic[8];
    std::uint32_t width, height, opaque;  // of the pixels kept
    std::int32_t coreX, coreY, coreW, coreH;
    std::uint32_t keyLength;
    std::uint64_t sourceSize;
    std::int64_t sourceModified;  // nanoseconds
    std::int32_t foldFrom, foldTo, foldTile;
    std::uint32_t halved;
    std::uint32_t pictureWidth, pictureHeight;
    std::uint32_t rowsFolded;  // the row runs (a count of rows for each row kept) follow the key
    std::uint32_t unused;      // always 0
    std::uint64_t hash;
};
static_assert(sizeof(Header) == 96, "no padding: every byte of the header is hashed as written");
// The third layout: the second kept every picture at its own size, the
// first hashed the pixels alone.
constexpr char kMagic[8] = {'N', 'M', 'P', 'I', 'C', 'T', '3', '\0'};

// Pixels are read and written in pieces of this size: hashed while the
// piece is still in the processor's cache, in few calls.
constexpr std::size_t kPiece = std::size_t(128) << 10;

bool sourceStamp(const std::string& source, std::uint64_t& size, std::int64_t& modified) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return false;
    size = std::uint64_t(st.st_size);
    modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Runs `step` (::read or ::write) until all `bytes` have moved, again after
// an interrupted call; false on an error or an early end.
template <class Byte, class Step>
bool moveAll(int fd, Byte* p, std::size_t bytes, Step step) {
    while (bytes > 0) {
        ssize_t n = step(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= std::size_t(n);
    }
    return true;
}

// The header as hashed: the hash field itself counts as zero.
void hashHeader(FileHash& hash, Header h, const std::string& key) {
    h.hash = 0;
    hash.add(&h, sizeof h);
    hash.add(key.data(), key.size());
}

bool plausible(const Header& h, int width, int height) {
    auto within = [](std::int32_t at, std::int32_t length, std::int64_t limit) {
        return at >= 0 && length >= 0 && std::int64_t(at) + length <= limit;
    };
    // The pixels kept must be exactly the smaller form the fields describe.
    const std::int64_t pw = h.pictureWidth, ph = h.pictureHeight;
    bool form = false;
    if (h.halved == 1) {
        form = h.foldTile == 0 && h.rowsFolded == 0 && width == (pw + 1) / 2 && height == (ph + 1) / 2;
    } else if (h.halved == 0) {
        bool columns = h.foldTile == 0 ? h.foldFrom == 0 && h.foldTo == 0 && width == pw
                                       : h.foldTile > 0 && h.foldFrom >= 0 && h.foldTo <= pw &&
                                             h.foldTo - h.foldFrom >= h.foldTile &&
                                             width == pw - (h.foldTo - h.foldFrom) + h.foldTile;
        bool rows = h.rowsFolded == 1 ? height <= ph : h.rowsFolded == 0 && height == ph;
        form = columns && rows;
    }
    return form && h.unused == 0 && h.opaque <= 1 && within(h.coreX, h.coreW, pw) && within(h.coreY, h.coreH, ph);
}

// Names as fileFor and save make them: sixteen hex digits and ".px", or that
// and ".<digits>.part" while a save is under way. The folder is the user's
// to name (a data folder may be any folder), so trimming touches nothing else.
bool isKeptName(const std::string& name, bool& part) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (name.size() < 19 || !std::all_of(name.begin(), name.begin() + 16, hex) || name.compare(16, 3, ".px") != 0)
        return false;
    if (name.size() == 19) {
        part = false;
        return true;
    }
    const std::size_t digitsEnd = name.size() - 5;
    if (name.size() < 26 || name[19] != '.' || name.compare(digitsEnd, 5, ".part") != 0) return false;
    part = true;
    return std::all_of(name.begin() + 20, name.begin() + std::ptrdiff_t(digitsEnd),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void PictureFiles::setFolder(std::string folder, std::size_t budgetBytes) {
    m_folder = std::move(folder);
    if (m_folder.empty()) return;
    struct Kept {
        std::string path;
        std::int64_t used;
        std::uintmax_t bytes;
    };
    std::vector<Kept> kept;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::string path = entry.path().string();
        bool part = false;
        if (!isKeptName(entry.path().filename().string(), part)) continue;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (part) {
            ::unlink(path.c_str());  // a save that never finished
            continue;
        }
        kept.push_back({path, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                        std::uintmax_t(st.st_size)});
        total += std::uintmax_t(st.st_size);
    }
    if (total <= budgetBytes) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
        if (total <= budgetBytes) break;
        if (::unlink(k.path.c_str()) == 0) total -= k.bytes;
    }
}

std::string PictureFiles::fileFor(const std::string& key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(std::hash<std::string>{}(key)));
    return m_folder + "/" + name;
}

bool PictureFiles::load(const std::string& key, const std::string& source, void* pixels, int pitch, int width,
                        int height, Coverage& coverage) const {
    if (!enabled() || width <= 0 || height <= 0 || pitch < width * 4) return false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    if (!sourceStamp(source, size, modified)) return false;
    // Not through a link, and not held up by a pipe: whatever is not a
    // plain file under the name is a miss, found out before any read.
    int fd = ::open(fileFor(key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const std::size_t row = std::size_t(width) * 4, all = row * std::size_t(height);
    Header h{};
    std::string keptKey;
    struct stat st {};
    // The row runs' size comes from the header, checked against the file's
    // once it is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              std::uint64_t(st.st_size) >= sizeof h + key.size() + all && readAll(fd, &h, sizeof h) &&
              std::memcmp(h.magic, kMagic, 8) == 0 && h.width == std::uint32_t(width) &&
              h.height == std::uint32_t(height) && h.sourceSize == size && h.sourceModified == modified &&
              h.keyLength == key.size() && plausible(h, width, height);
    const std::size_t runs = h.rowsFolded ? std::size_t(height) : 0;
    ok = ok && std::uint64_t(st.st_size) == sizeof h + key.size() + runs * 4 + all;
    if (ok) {
        keptKey.resize(key.size());
        ok = readAll(fd, keptKey.data(), keptKey.size()) && keptKey == key;
    }
    std::vector<std::uint32_t> repeats(runs);
    if (ok && runs > 0) {
        ok = readAll(fd, repeats.data(), runs * 4);
        std::uint64_t rows = 0;
        for (std::uint32_t n : repeats) ok = ok && n > 0, rows += n;
        ok = ok && rows == h.pictureHeight;
    }
    FileHash hash;
    if (ok) hashHeader(hash, h, key);
    if (ok && runs > 0) hash.add(repeats.data(), runs * 4);
    if (ok && std::size_t(pitch) == row) {
        // Rows back to back, as they are kept: a piece at a time, each
        // hashed while it is fresh.
        auto* into = static_cast<std::uint8_t*>(pixels);
        for (std::size_t at = 0; ok && at < all; at += kPiece) {
            std::size_t n = std::min(kPiece, all - at);
            ok = readAll(fd, into + at, n);
            hash.add(into + at, n);
        }
    }
    for (int y = 0; ok && std::size_t(pitch) != row && y < height; ++y) {
        void* into = static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
        ok = readAll(fd, into, row);
        hash.add(into, row);
    }
    ok = ok && hash.value() == h.hash;
    if (ok) (void)::futimens(fd, nullptr);  // used now: trimmed last; failing only ages it
    ::close(fd);
    if (!ok) return false;
    coverage.opaque = h.opaque != 0;
    coverage.core = {h.coreX, h.coreY, h.coreW, h.coreH};
    coverage.fold = {h.foldFrom, h.foldTo, h.foldTile};
    coverage.rowRepeats = std::move(repeats);
    coverage.halved = h.halved != 0;
    coverage.pictureWidth = int(h.pictureWidth);
    coverage.pictureHeight = int(h.pictureHeight);
    return true;
}

bool PictureFiles::keptSize(const std::string& key, int& width, int& height) const {
    if (!enabled()) return false;
    int fd = ::open(fileFor(key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    Header h{};
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, &h, sizeof h) &&
              std::memcmp(h.magic, kMagic, 8) == 0 && h.width > 0 && h.height > 0 && h.width <= (1u << 15) &&
              h.height <= (1u << 15);
    ::close(fd);
    if (!ok) return false;
    width = int(h.width);
    height = int(h.height);
    return true;
}

void PictureFiles::save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
                        int height, const Coverage& coverage) const {
    if (!enabled() || width <= 0 || height <= 0 || pitch < width * 4) return;
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.width = std::uint32_t(width);
    h.height = std::uint32_t(height);
    h.opaque = coverage.opaque ? 1 : 0;
    h.coreX = coverage.core.x;
    h.coreY = coverage.core.y;
    h.coreW = coverage.core.w;
    h.coreH = coverage.core.h;
    h.foldFrom = coverage.fold.from;
    h.foldTo = coverage.fold.to;
    h.foldTile = coverage.fold.tile;
    h.halved = coverage.halved ? 1 : 0;
    h.pictureWidth = std::uint32_t(coverage.pictureWidth > 0 ? coverage.pictureWidth : width);
    h.pictureHeight = std::uint32_t(coverage.pictureHeight > 0 ? coverage.pictureHeight : height);
    h.rowsFolded = coverage.rowRepeats.empty() ? 0 : 1;
    const std::vector<std::uint32_t>& repeats = coverage.rowRepeats;
    std::uint64_t rows = 0;
    for (std::uint32_t n : repeats) rows += n == 0 ? h.pictureHeight + 1 : n;  // a row stands for one at least
    // Never kept in a form a load would refuse.
    if (!plausible(h, width, height) || (h.rowsFolded && (repeats.size() != std::size_t(height) || rows != h.pictureHeight)))
        return;
    h.keyLength = std::uint32_t(key.size());
    if (!sourceStamp(source, h.sourceSize, h.sourceModified)) return;
    const std::size_t row = std::size_t(width) * 4;
    const auto* from = static_cast<const std::uint8_t*>(pixels);
    // The same hash as a load takes, over the rows end to end.
    FileHash hash;
    hashHeader(hash, h, key);
    if (!repeats.empty()) hash.add(repeats.data(), repeats.size() * 4);
    if (std::size_t(pitch) == row) hash.add(from, row * std::size_t(height));
    else
        for (int y = 0; y < height; ++y) hash.add(from + std::ptrdiff_t(y) * pitch, row);
    h.hash = hash.value();

    (void)::mkdir(m_folder.c_str(), 0700);  // it may exist; the open below says whether it can be used
    std::string path = fileFor(key);
    // A name of this thread's own: pictures are saved side by side.
    std::string part = path + "." + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool ok = writeAll(fd, &h, sizeof h) && writeAll(fd, key.data(), key.size()) &&
              (repeats.empty() || writeAll(fd, repeats.data(), repeats.size() * 4));
    if (ok && std::size_t(pitch) == row) ok = writeAll(fd, from, row * std::size_t(height));
    for (int y = 0; ok && std::size_t(pitch) != row && y < height; ++y)
        ok = writeAll(fd, from + std::ptrdiff_t(y) * pitch, row);
    ok = ::close(fd) == 0 && ok;
    // Whatever is under the name goes (a pipe, a link, a damaged file); an
    // empty folder there too, never one with anything in it.
    bool placed = ok && ::rename(part.c_str(), path.c_str()) == 0;
    if (ok && !placed && (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) && ::rmdir(path.c_str()) == 0)
        placed = ::rename(part.c_str(), path.c_str()) == 0;
    if (!placed) ::unlink(part.c_str());
}

bool readAll(int fd, void* into, std::size_t bytes) {
    return moveAll(fd, static_cast<std::uint8_t*>(into), bytes, ::read);
}

bool writeAll(int fd, const void* from, std::size_t bytes) {
    return moveAll(fd, static_cast<const std::uint8_t*>(from), bytes, ::write);
}

}  // namespace nm
