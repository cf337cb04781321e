#include "platform/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace nm {
namespace {

// Raw, in this machine's byte order: the files never leave it.
struct Header {
    char magic[8];
    std::uint32_t width, height, opaque;
    std::int32_t coreX, coreY, coreW, coreH;
    std::uint32_t keyLength;
    std::uint64_t sourceSize;
    std::int64_t sourceModified;  // nanoseconds
    std::uint64_t checksum;
};
constexpr char kMagic[8] = {'N', 'M', 'P', 'I', 'C', 'T', '1', '\0'};

// FNV-1a over 32-bit words, dealt round four lanes so that a read is not
// held up by one long chain of multiplications; words are counted across
// calls, so rows summed one by one or end to end give the same. Quick, and
// any damaged or missing stretch of the pixels changes it.
struct Checksum {
    std::uint64_t lanes[4] = {1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                              1469598103934665603ull ^ 3};
    std::size_t words = 0;
    void add(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i + 4 <= bytes; i += 4, ++words) {
            std::uint32_t w;
            std::memcpy(&w, p + i, 4);
            std::uint64_t& lane = lanes[words & 3];
            lane = (lane ^ w) * 1099511628211ull;
        }
    }
    std::uint64_t value() const {
        std::uint64_t v = words;
        for (std::uint64_t lane : lanes) v = (v ^ lane) * 1099511628211ull;
        return v;
    }
};

bool sourceStamp(const std::string& source, std::uint64_t& size, std::int64_t& modified) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return false;
    size = std::uint64_t(st.st_size);
    modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool readAll(int fd, void* into, std::size_t bytes) {
    auto* p = static_cast<std::uint8_t*>(into);
    while (bytes > 0) {
        ssize_t n = ::read(fd, p, bytes);
        if (n <= 0) return false;
        p += n;
        bytes -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* from, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(from);
    while (bytes > 0) {
        ssize_t n = ::write(fd, p, bytes);
        if (n <= 0) return false;
        p += n;
        bytes -= std::size_t(n);
    }
    return true;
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
    if (!enabled() || width <= 0 || height <= 0) return false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    if (!sourceStamp(source, size, modified)) return false;
    int fd = ::open(fileFor(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t row = std::size_t(width) * 4;
    Header h{};
    std::string keptKey;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && readAll(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, 8) == 0 &&
              h.width == std::uint32_t(width) && h.height == std::uint32_t(height) && h.sourceSize == size &&
              h.sourceModified == modified && h.keyLength == key.size() &&
              std::uint64_t(st.st_size) == sizeof h + key.size() + row * std::size_t(height);
    if (ok) {
        keptKey.resize(key.size());
        ok = readAll(fd, keptKey.data(), keptKey.size()) && keptKey == key;
    }
    Checksum sum;
    if (ok && std::size_t(pitch) == row) {
        // Rows back to back, as they are kept: one read.
        ok = readAll(fd, pixels, row * std::size_t(height));
        sum.add(pixels, row * std::size_t(height));
    }
    for (int y = 0; ok && std::size_t(pitch) != row && y < height; ++y) {
        void* into = static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
        ok = readAll(fd, into, row);
        sum.add(into, row);
    }
    if (ok && sum.value() == h.checksum) (void)::futimens(fd, nullptr);  // used now: trimmed last; failing only ages it
    ::close(fd);
    if (!ok || sum.value() != h.checksum) return false;
    coverage.opaque = h.opaque != 0;
    coverage.core = {h.coreX, h.coreY, h.coreW, h.coreH};
    return true;
}

void PictureFiles::save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width,
                        int height, const Coverage& coverage) const {
    if (!enabled() || width <= 0 || height <= 0) return;
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.width = std::uint32_t(width);
    h.height = std::uint32_t(height);
    h.opaque = coverage.opaque ? 1 : 0;
    h.coreX = coverage.core.x;
    h.coreY = coverage.core.y;
    h.coreW = coverage.core.w;
    h.coreH = coverage.core.h;
    h.keyLength = std::uint32_t(key.size());
    if (!sourceStamp(source, h.sourceSize, h.sourceModified)) return;
    const std::size_t row = std::size_t(width) * 4;
    // The same sum as a load takes, over the rows end to end.
    Checksum sum;
    if (std::size_t(pitch) == row) sum.add(pixels, row * std::size_t(height));
    else
        for (int y = 0; y < height; ++y)
            sum.add(static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch, row);
    h.checksum = sum.value();

    (void)::mkdir(m_folder.c_str(), 0700);  // it may exist; the open below says whether it can be used
    std::string path = fileFor(key);
    // A name of this thread's own: pictures are saved side by side.
    std::string part = path + "." + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool ok = writeAll(fd, &h, sizeof h) && writeAll(fd, key.data(), key.size());
    for (int y = 0; ok && y < height; ++y)
        ok = writeAll(fd, static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch, row);
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(part.c_str(), path.c_str()) != 0) ::unlink(part.c_str());
}

}  // namespace nm
