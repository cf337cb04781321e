// Pictures kept from one run to the next: read back exactly as they were
// made, and never when anything about them has changed or their file is
// damaged; and the hash that tells a sound file from a damaged one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <vector>

#include "platform/PictureFiles.h"
#include "support/TempDir.h"

using namespace nm;

namespace {

namespace fs = std::filesystem;

constexpr int kW = 7, kH = 5;  // an odd width: rows are not 8-byte multiples

std::vector<std::uint32_t> somePixels() {
    std::vector<std::uint32_t> p(kW * kH);
    for (int i = 0; i < kW * kH; ++i) p[std::size_t(i)] = 0x01020304u * std::uint32_t(i + 1) ^ 0x80FF0000u;
    return p;
}

class PictureFilesTest : public ::testing::Test {
public:
    void SetUp() override {
        m_source = m_dir.file("picture.png");
        std::ofstream(m_source) << "the image file's bytes";
        m_files.setFolder(m_dir.file("kept"));
        m_coverage.opaque = false;
        m_coverage.core = {1, 1, 4, 3};
        m_files.save("key", m_source, m_pixels.data(), kW * 4, kW, kH, m_coverage);
    }
    bool loadInto(std::vector<std::uint32_t>& into, PictureFiles::Coverage& coverage, const std::string& key = "key",
                  int w = kW, int h = kH) {
        into.assign(std::size_t(w) * h, 0);
        return m_files.load(key, m_source, into.data(), w * 4, w, h, coverage);
    }
    fs::path keptFile() {
        for (const auto& entry : fs::directory_iterator(m_dir.file("kept"))) return entry.path();
        return {};
    }

    tktest::TempDir m_dir;
    std::string m_source;
    PictureFiles m_files;
    PictureFiles::Coverage m_coverage;
    std::vector<std::uint32_t> m_pixels = somePixels();
};

TEST_F(PictureFilesTest, AKeptPictureReadsBackAsItWasMade) {
    std::vector<std::uint32_t> read;
    PictureFiles::Coverage coverage;
    ASSERT_TRUE(loadInto(read, coverage));
    EXPECT_EQ(read, m_pixels);
    EXPECT_FALSE(coverage.opaque);
    EXPECT_EQ(coverage.core.x, 1);
    EXPECT_EQ(coverage.core.w, 4);
    EXPECT_EQ(coverage.core.h, 3);
}

TEST_F(PictureFilesTest, APictureIsReadIntoRowsOfAnyPitch) {
    std::vector<std::uint32_t> wide(std::size_t(kW + 3) * kH, 0);
    PictureFiles::Coverage coverage;
    ASSERT_TRUE(m_files.load("key", m_source, wide.data(), (kW + 3) * 4, kW, kH, coverage));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(wide[std::size_t(y) * (kW + 3) + x], m_pixels[std::size_t(y) * kW + x]);
}

struct StaleCase {
    const char* name;
    std::function<void(PictureFilesTest&, std::string& key, int& w, int& h)> change;
};

class KeptPictureNotUsed : public PictureFilesTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(KeptPictureNotUsed, WhenAnythingAboutItChanged) {
    std::string key = "key";
    int w = kW, h = kH;
    GetParam().change(*this, key, w, h);
    std::vector<std::uint32_t> read;
    PictureFiles::Coverage coverage;
    EXPECT_FALSE(loadInto(read, coverage, key, w, h));
}

void damageByte(const fs::path& file, std::uintmax_t at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(std::streamoff(at));
    char c = 0;
    f.get(c);
    f.seekp(std::streamoff(at));
    f.put(char(c ^ 0x5A));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptPictureNotUsed,
    ::testing::Values(
        StaleCase{"AnotherPicture", [](PictureFilesTest&, std::string& key, int&, int&) { key = "kez"; }},
        StaleCase{"AnotherSize", [](PictureFilesTest&, std::string&, int& w, int&) { w = kW + 1; }},
        StaleCase{"ImageFileRewritten",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      std::ofstream(test.m_source) << "an updated image, longer than before";
                  }},
        StaleCase{"ImageFileTouched",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      struct timespec times[2] = {{1000, 0}, {1000, 0}};
                      ASSERT_EQ(utimensat(AT_FDCWD, test.m_source.c_str(), times, 0), 0);
                  }},
        StaleCase{"ImageFileGone",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      fs::remove(test.m_source);
                  }},
        StaleCase{"FileCutShort",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      fs::path f = test.keptFile();
                      fs::resize_file(f, fs::file_size(f) - 4);
                  }},
        StaleCase{"APixelDamaged",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      fs::path f = test.keptFile();
                      damageByte(f, fs::file_size(f) - 9);
                  }},
        StaleCase{"HeaderDamaged",
                  [](PictureFilesTest& test, std::string&, int&, int&) {
                      damageByte(test.keptFile(), 2);
                  }}),
    [](const ::testing::TestParamInfo<StaleCase>& param) { return std::string(param.param.name); });

TEST(PictureFilesOff, WithoutAFolderNothingIsKept) {
    tktest::TempDir dir;
    std::string source = dir.file("p.png");
    std::ofstream(source) << "bytes";
    PictureFiles files;
    auto pixels = somePixels();
    files.save("key", source, pixels.data(), kW * 4, kW, kH, {});
    PictureFiles::Coverage coverage;
    EXPECT_FALSE(files.load("key", source, pixels.data(), kW * 4, kW, kH, coverage));
    // Nothing but the image file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(PictureFilesBudget, TheLeastRecentlyUsedGoFirstAndUnfinishedPiecesGo) {
    tktest::TempDir dir;
    std::string source = dir.file("p.png"), folder = dir.file("kept");
    std::ofstream(source) << "bytes";
    PictureFiles files;
    files.setFolder(folder);
    auto pixels = somePixels();
    // Three pictures made long ago, oldest first; the oldest then read.
    const char* keys[] = {"oldest", "middle", "newest"};
    for (int i = 0; i < 3; ++i) files.save(keys[i], source, pixels.data(), kW * 4, kW, kH, {});
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(folder)) made.push_back(e.path());
    ASSERT_EQ(made.size(), 3u);
    // A file is named by its key's hash: found by the key inside it.
    auto fileOf = [&](const char* key) {
        for (const auto& p : made) {
            std::ifstream in(p, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(key) != std::string::npos) return p;
        }
        return fs::path();
    };
    for (int i = 0; i < 3; ++i) {
        struct timespec times[2] = {{1000 + i, 0}, {1000 + i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, fileOf(keys[i]).c_str(), times, 0), 0);
    }
    std::uintmax_t one = fs::file_size(made[0]);
    PictureFiles::Coverage coverage;
    ASSERT_TRUE(files.load("oldest", source, pixels.data(), kW * 4, kW, kH, coverage));
    std::ofstream(folder + "/0123456789abcdef.px.77.part") << "half a picture";
    // What is not ours stays, however old: the folder is under a data folder
    // the user may have named anywhere.
    const std::string strangers[] = {folder + "/holiday.jpg", folder + "/notes.part",
                                     folder + "/0123456789abcdef.png"};
    for (const std::string& stranger : strangers) {
        std::ofstream(stranger) << std::string(4 * one, 'x');
        struct timespec old[2] = {{10, 0}, {10, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, stranger.c_str(), old, 0), 0);
    }

    PictureFiles next;
    next.setFolder(folder, 2 * one);
    EXPECT_TRUE(fs::exists(fileOf("oldest")));  // read just now
    EXPECT_FALSE(fs::exists(fileOf("middle")));
    EXPECT_TRUE(fs::exists(fileOf("newest")));
    EXPECT_FALSE(fs::exists(folder + "/0123456789abcdef.px.77.part"));
    for (const std::string& stranger : strangers) EXPECT_TRUE(fs::exists(stranger)) << stranger;
}

}  // namespace

// The hash that tells a sound kept file from a damaged one.
namespace {

std::vector<unsigned char> someBytes(std::size_t n) {
    std::vector<unsigned char> bytes(n);
    std::uint32_t seed = 7;
    for (auto& b : bytes) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 24);
    return bytes;
}

std::uint64_t hashOf(const std::vector<unsigned char>& bytes) {
    FileHash hash;
    hash.add(bytes.data(), bytes.size());
    return hash.value();
}

TEST(FileHash, PiecesOfAnyLengthHashAsTheBytesEndToEnd) {
    const auto bytes = someBytes(1000);
    const std::uint64_t whole = hashOf(bytes);
    // Pieces shorter than, as long as and longer than the 32 bytes taken at
    // a time, and ones that leave a few bytes over.
    for (std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 64u, 100u, 999u}) {
        FileHash hash;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            hash.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(hash.value(), whole) << "pieces of " << piece;
    }
}

TEST(FileHash, EveryDamageThatKeepsTheSizeChangesIt) {
    const auto bytes = someBytes(1000);
    const std::uint64_t sound = hashOf(bytes);
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    } cases[] = {
        {"one bit of the first byte", [](auto& b) { b[0] ^= 1; }},
        {"one bit of the last byte", [](auto& b) { b[999] ^= 0x80; }},
        {"one bit of the bytes left over", [](auto& b) { b[995] ^= 4; }},
        {"the top bits of two words one lane takes", [](auto& b) { b[7] ^= 0x80, b[39] ^= 0x80; }},
        {"two words of different lanes swapped", [](auto& b) { std::swap_ranges(&b[64], &b[72], &b[72]); }},
        {"two words of one lane swapped", [](auto& b) { std::swap_ranges(&b[64], &b[72], &b[96]); }},
        {"a stretch zeroed", [](auto& b) { std::fill(&b[200], &b[520], 0); }},
        {"a stretch moved along", [](auto& b) { std::rotate(&b[100], &b[132], &b[900]); }},
    };
    for (const Case& c : cases) {
        auto damaged = bytes;
        c.damage(damaged);
        ASSERT_NE(damaged, bytes) << c.name;
        EXPECT_NE(hashOf(damaged), sound) << c.name;
    }
}

}  // namespace

namespace {

// A picture kept smaller than it is drawn: 9 × 7 with its columns 1..4 kept
// as one (7 wide) and its rows kept as three standing for 1, 2 and 4.
PictureFiles::Coverage smallerForm() {
    PictureFiles::Coverage c;
    c.fold = {1, 4, 1};
    c.rowRepeats = {1, 2, 4};
    c.pictureWidth = kW + 2;
    c.pictureHeight = 7;
    return c;
}

TEST_F(PictureFilesTest, ASmallerFormReadsBackWithWhatItStandsForAndItsSizeIsReadFromTheHeader) {
    const int rows = 3;
    m_files.save("small", m_source, m_pixels.data(), kW * 4, kW, rows, smallerForm());
    int w = 0, h = 0;
    ASSERT_TRUE(m_files.keptSize("small", w, h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, rows);
    std::vector<std::uint32_t> read;
    PictureFiles::Coverage c;
    ASSERT_TRUE(loadInto(read, c, "small", kW, rows));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), m_pixels.begin()));
    EXPECT_EQ(c.fold.from, 1);
    EXPECT_EQ(c.fold.to, 4);
    EXPECT_EQ(c.fold.tile, 1);
    EXPECT_EQ(c.rowRepeats, (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(c.pictureWidth, kW + 2);
    EXPECT_EQ(c.pictureHeight, 7);

    // A count of rows damaged in the file: the rows no longer add up.
    fs::path kept = m_files.fileFor("small");
    std::string bytes;
    {
        std::ifstream in(kept, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t runsAt = bytes.find("small") + 5;
    damageByte(kept, runsAt + 4);
    EXPECT_FALSE(loadInto(read, c, "small", kW, rows));
}

TEST_F(PictureFilesTest, ASmallerFormWhoseFieldsDisagreeWithItsPixelsIsNeverKept) {
    struct Case {
        const char* name;
        std::function<void(PictureFiles::Coverage&)> change;
    };
    const Case cases[] = {
        {"rows that add up to another height", [](PictureFiles::Coverage& c) { c.rowRepeats = {1, 2, 3}; }},
        {"a count for each of two rows, of three", [](PictureFiles::Coverage& c) { c.rowRepeats = {3, 4}; }},
        {"a row standing for none", [](PictureFiles::Coverage& c) { c.rowRepeats = {0, 3, 4}; }},
        {"a fold that leaves another width", [](PictureFiles::Coverage& c) { c.fold = {1, 5, 1}; }},
        {"a fold past the picture's edge", [](PictureFiles::Coverage& c) { c.fold = {7, 10, 1}; }},
        {"halved as well", [](PictureFiles::Coverage& c) { c.halved = true; }},
        {"no rows folded, yet fewer rows", [](PictureFiles::Coverage& c) { c.rowRepeats.clear(); }},
    };
    for (const Case& k : cases) {
        PictureFiles::Coverage c = smallerForm();
        k.change(c);
        m_files.save(k.name, m_source, m_pixels.data(), kW * 4, kW, 3, c);
        int w = 0, h = 0;
        EXPECT_FALSE(m_files.keptSize(k.name, w, h)) << k.name;
    }
}

}  // namespace
