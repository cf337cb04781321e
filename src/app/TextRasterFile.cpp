#include "app/TextRasterFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PictureFiles.h"

namespace nm {
namespace {

// Raw, in this machine's byte order: the file never leaves it. The hash is
// the last field and covers every byte of the file but itself.
struct Header {
    char magic[8];
    std::uint32_t count, reserved;
    std::uint64_t bodyBytes;
    std::uint64_t hash;
};
static_assert(sizeof(Header) == 32, "no padding: every byte of the header is hashed as written");
constexpr char kMagic[8] = {'N', 'M', 'T', 'E', 'X', 'T', '1', '\0'};

struct EntryHead {
    std::uint32_t keyLength;
    std::int32_t width, height, lines, lastLineEnd;
};
static_assert(sizeof(EntryHead) == 20, "no padding");

constexpr int kMaxSide = 16384;

std::uint64_t hashOf(Header h, const std::uint8_t* body, std::size_t bytes) {
    h.hash = 0;
    FileHash hash;
    hash.add(&h, sizeof h);
    hash.add(body, bytes);
    return hash.value();
}

std::size_t bytesOf(const std::string& key, const tk::TextRasterCache::Raster& r) {
    return sizeof(EntryHead) + key.size() + r.alpha.size();
}

// Every entry of a body whose hash matched, or nothing when any entry
// does not fit in it.
std::unordered_map<std::string, tk::TextRasterCache::Raster> parse(const std::uint8_t* p, std::size_t bytes,
                                                                   std::uint32_t count) {
    std::unordered_map<std::string, tk::TextRasterCache::Raster> entries;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        EntryHead e{};
        if (bytes - at < sizeof e) return {};
        std::memcpy(&e, p + at, sizeof e);
        at += sizeof e;
        if (e.width <= 0 || e.height <= 0 || e.width > kMaxSide || e.height > kMaxSide || e.lines <= 0 ||
            e.lastLineEnd < 0)
            return {};
        std::size_t pixels = std::size_t(e.width) * std::size_t(e.height);
        if (bytes - at < e.keyLength || bytes - at - e.keyLength < pixels) return {};
        std::string key(reinterpret_cast<const char*>(p + at), e.keyLength);
        at += e.keyLength;
        tk::TextRasterCache::Raster r;
        r.width = e.width;
        r.height = e.height;
        r.lines = e.lines;
        r.lastLineEnd = e.lastLineEnd;
        r.alpha.assign(p + at, p + at + pixels);
        at += pixels;
        entries.emplace(std::move(key), std::move(r));
    }
    if (at != bytes) return {};
    return entries;
}

// Writes `used` as the file at `path`: under a temporary name, renamed into
// place; false when it could not be written.
bool writeFile(const std::string& path, const std::unordered_map<std::string, tk::TextRasterCache::Raster>& used,
               std::size_t bytes) {
    std::vector<std::uint8_t> body;
    body.reserve(bytes);
    for (const auto& [key, r] : used) {
        EntryHead e{std::uint32_t(key.size()), r.width, r.height, r.lines, r.lastLineEnd};
        const auto* head = reinterpret_cast<const std::uint8_t*>(&e);
        body.insert(body.end(), head, head + sizeof e);
        body.insert(body.end(), key.begin(), key.end());
        body.insert(body.end(), r.alpha.begin(), r.alpha.end());
    }
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.count = std::uint32_t(used.size());
    h.bodyBytes = body.size();
    h.hash = hashOf(h, body.data(), body.size());

    std::string folder = path.substr(0, path.find_last_of('/'));
    if (!folder.empty() && folder != path) (void)::mkdir(folder.c_str(), 0700);  // it may exist
    std::string part = path + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, &h, sizeof h) && writeAll(fd, body.data(), body.size());
    ok = ::close(fd) == 0 && ok;
    // Whatever is under the name goes (a pipe, a link, a damaged file).
    if (ok && ::rename(part.c_str(), path.c_str()) == 0) return true;
    ::unlink(part.c_str());
    return false;
}

}  // namespace

TextRasterFile::TextRasterFile(std::string path) : m_path(std::move(path)) {
    // Not through a link, and not held up by a pipe: whatever is not a
    // plain file under the name is no cache.
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    Header h{};
    std::vector<std::uint8_t> body;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) >= sizeof h &&
              std::uint64_t(st.st_size) <= kMaxBytes && readAll(fd, &h, sizeof h) &&
              std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.reserved == 0 &&
              h.bodyBytes == std::uint64_t(st.st_size) - sizeof h;
    if (ok) {
        body.resize(std::size_t(h.bodyBytes));
        ok = readAll(fd, body.data(), body.size()) && hashOf(h, body.data(), body.size()) == h.hash;
    }
    ::close(fd);
    if (ok) m_kept = parse(body.data(), body.size(), h.count);
}

bool TextRasterFile::load(const std::string& key, Raster& raster) {
    auto it = m_kept.find(key);
    if (it == m_kept.end()) {
        if (auto here = m_thisRun.find(key); here != m_thisRun.end()) {
            raster = here->second;
            return true;
        }
        return false;
    }
    raster = it->second;
    if (!m_closed && m_thisRun.emplace(key, it->second).second) m_thisRunBytes += bytesOf(key, it->second);
    return true;
}

void TextRasterFile::save(const std::string& key, const Raster& raster) {
    if (m_closed || raster.width <= 0 || raster.height <= 0 || raster.width > kMaxSide ||
        raster.height > kMaxSide || raster.lines <= 0 ||
        raster.alpha.size() != std::size_t(raster.width) * std::size_t(raster.height))
        return;
    std::size_t bytes = bytesOf(key, raster);
    if (m_thisRun.count(key) || m_thisRunBytes + bytes > kMaxBytes - sizeof(Header)) return;
    m_thisRun.emplace(key, raster);
    m_thisRunBytes += bytes;
    m_changed = true;
}

void TextRasterFile::flush() {
    if (m_closed) return;
    m_closed = true;
    std::unordered_map<std::string, Raster> used = std::move(m_thisRun);
    m_thisRun.clear();
    m_kept.clear();
    if (!m_changed) return;  // the file holds them all already
#ifdef __EMSCRIPTEN__
    writeFile(m_path, used, m_thisRunBytes);
#else
    // Beside the frames that follow: nothing reads the file before the
    // next start, and the program waits for it before it ends.
    m_writer = std::thread([path = m_path, used = std::move(used), bytes = m_thisRunBytes] {
        writeFile(path, used, bytes);
    });
#endif
}

TextRasterFile::~TextRasterFile() {
    if (m_writer.joinable()) m_writer.join();
}

void TextRasterFile::forget() {
    if (m_writer.joinable()) m_writer.join();
    m_closed = true;
    m_kept.clear();
    m_thisRun.clear();
    m_thisRunBytes = 0;
    // Whatever lies under the name (a file, or a link: not what it points at).
    (void)::unlink(m_path.c_str());
    (void)::unlink((m_path + ".part").c_str());
}

}  // namespace nm
