// bench/pictures: what reading a kept picture costs against reading the
// same bytes from the same kind of file and checking nothing, for the
// pictures of home at 1080 x 2340 (the background and the two panels);
// keeping them against writing the same bytes; and the hash that checks
// them against copying the same bytes in memory.
//
//   build/bench/pictures/nm_bench_pictures [rounds] [dir]
//
// Both reads come from the page cache (the files are read once before the
// rounds), into the same buffers, in turn, round after round; the figure
// is the median of the pairwise ratios, with its spread (min-max).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PictureFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The whole file into `into`, nothing checked: the least a load can do.
bool plainRead(const std::string& path, std::vector<std::uint32_t>& into) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* p = reinterpret_cast<char*>(into.data());
    std::size_t left = into.size() * 4;
    while (left > 0) {
        ssize_t n = ::read(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    ::close(fd);
    return left == 0;
}

// The bytes into a new file under a temporary name, renamed into place:
// the least a save can do.
bool plainWrite(const std::string& path, const std::vector<std::uint32_t>& from) {
    std::string part = path + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const auto* p = reinterpret_cast<const char*>(from.data());
    std::size_t left = from.size() * 4;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    bool ok = ::close(fd) == 0 && left == 0;
    return ok && ::rename(part.c_str(), path.c_str()) == 0;
}

struct Picture {
    const char* name;
    int width, height;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    std::string tmpl = std::string(argc > 2 ? argv[2] : "/tmp") + "/nm-bench-pictures-XXXXXX";
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string dir = tmpl, source = dir + "/source.png", folder = dir + "/kept";
    std::ofstream(source) << "the image file the pictures were made from";

    const Picture pictures[] = {{"background", 1080, 2340}, {"panel", 1080, 1000}, {"panel", 1080, 950}};
    nm::PictureFiles files;
    files.setFolder(folder);
    std::vector<std::vector<std::uint32_t>> pixels;
    std::vector<std::string> keys, raw;
    std::uint32_t seed = 12345;
    for (const Picture& p : pictures) {
        std::vector<std::uint32_t> px(std::size_t(p.width) * p.height);
        for (auto& v : px) v = (seed = seed * 1103515245u + 12345u);
        keys.push_back(std::string(p.name) + std::to_string(keys.size()));
        files.save(keys.back(), source, px.data(), p.width * 4, p.width, p.height, {});
        // The same number of bytes in a file of no format at all.
        raw.push_back(dir + "/raw" + std::to_string(raw.size()));
        std::ofstream(raw.back(), std::ios::binary).write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size() * 4));
        pixels.push_back(std::move(px));
    }

    std::vector<double> kept, plain, ratio;
    for (int round = -1; round < rounds; ++round) {
        auto start = Clock::now();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            nm::PictureFiles::Coverage c;
            if (!files.load(keys[i], source, pixels[i].data(), pictures[i].width * 4, pictures[i].width,
                            pictures[i].height, c)) {
                std::fprintf(stderr, "pictures: a kept picture did not load\n");
                return 1;
            }
        }
        double k = msSince(start);
        start = Clock::now();
        for (std::size_t i = 0; i < pixels.size(); ++i) plainRead(raw[i], pixels[i]);
        double r = msSince(start);
        if (round < 0) continue;  // the first round fills the page cache
        kept.push_back(k);
        plain.push_back(r);
        ratio.push_back(k / r);
    }
    std::printf("reading the pictures of home at 1080 x 2340 (%.1f MB), %d rounds:\n",
                double((1080 * 2340 + 1080 * 1000 + 1080 * 950) * 4) / (1 << 20), rounds);
    std::printf("  kept pictures %6.2f ms   plain read %6.2f ms   ratio %5.2f (%.2f-%.2f)\n", median(kept),
                median(plain), median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));

    // Keeping them (as a cold start does after decoding), against writing
    // the same bytes into files of no format.
    std::vector<double> saved, written, saveRatio;
    for (int round = -1; round < rounds; ++round) {
        auto start = Clock::now();
        for (std::size_t i = 0; i < pixels.size(); ++i)
            files.save(keys[i], source, pixels[i].data(), pictures[i].width * 4, pictures[i].width,
                       pictures[i].height, {});
        double k = msSince(start);
        start = Clock::now();
        for (std::size_t i = 0; i < pixels.size(); ++i) plainWrite(raw[i], pixels[i]);
        double w = msSince(start);
        if (round < 0) continue;
        saved.push_back(k);
        written.push_back(w);
        saveRatio.push_back(k / w);
    }
    std::printf("  keeping them  %6.2f ms   plain write %5.2f ms   ratio %5.2f (%.2f-%.2f)\n", median(saved),
                median(written), median(saveRatio), *std::min_element(saveRatio.begin(), saveRatio.end()),
                *std::max_element(saveRatio.begin(), saveRatio.end()));

    // The hash alone, against a copy of the same bytes (both from memory).
    const std::vector<std::uint32_t>& from = pixels[0];
    std::vector<std::uint32_t> to(from.size());
    std::vector<double> hashed, copied, hashRatio;
    std::uint64_t sink = 0;
    for (int round = -1; round < rounds; ++round) {
        auto start = Clock::now();
        nm::FileHash hash;
        hash.add(from.data(), from.size() * 4);
        sink ^= hash.value();
        double h = msSince(start);
        start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * 4);
        sink ^= to[std::size_t(round + 1) % to.size()];
        double c = msSince(start);
        if (round < 0) continue;
        hashed.push_back(h);
        copied.push_back(c);
        hashRatio.push_back(h / c);
    }
    std::printf("  hash of the background %6.2f ms   memcpy %6.2f ms   ratio %5.2f (%.2f-%.2f)%s\n", median(hashed),
                median(copied), median(hashRatio), *std::min_element(hashRatio.begin(), hashRatio.end()),
                *std::max_element(hashRatio.begin(), hashRatio.end()), sink == 42 ? " " : "");
    std::string rm = "rm -rf '" + dir + "'";
    [[maybe_unused]] int rc = std::system(rm.c_str());
    return 0;
}
