// Pictures decode to the pixels SDL_image gives for the same file, whichever
// path of the decoder a PNG takes; a JPEG shown smaller decodes at an eighth
// step no smaller than asked; files that are not pictures are refused.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Support.h"
#include "toolkit/ImageFile.h"

using namespace tk;

namespace {

// A w × h picture of gradients and a hole of transparency, as `format`
// (a libpng simplified format); palette formats get a 4-colour map.
std::string writePng(const tktest::TempDir& dir, const std::string& name, png_uint_32 format, int w, int h) {
    // libpng's simplified write call needs the struct zeroed and the version set, and the size
    // macros below read width, height, format and colormap_entries, so these are all filled in
    // first.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    // Without a palette the count stays 0, which makes the colour map vector empty and passes a
    // null map to the writer.
    if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = 4;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colourmap(PNG_IMAGE_COLORMAP_SIZE(image));
    const int channels = int(PNG_IMAGE_PIXEL_CHANNELS(format & ~PNG_FORMAT_FLAG_COLORMAP));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t at = (std::size_t(y) * w + x);
            if (format & PNG_FORMAT_FLAG_COLORMAP) {
                // Blocks of 4 × 4 pixels share an index, and the modulo keeps it inside the
                // four-entry map: pixel (5, 9) gives (1 + 2) % 4 = 3.
                pixels[at] = png_byte((x / 4 + y / 4) % 4);
                continue;
            }
            // The sum wraps at 256, and each channel is shifted by 50 so that swapped channels
            // would show up: x 10, y 20, channel 1 gives 70 + 60 + 50 = 180.
            for (int c = 0; c < channels; ++c) pixels[at * channels + c] = png_byte((x * 7 + y * 3 + c * 50) & 0xFF);
            // Alpha is the last channel and overwrites the gradient value just stored there. At
            // width 97 columns 33 to 47 become fully transparent; at width 7 no column lies
            // between 2 and 3, so the whole picture has alpha 200.
            if (format & PNG_FORMAT_FLAG_ALPHA) pixels[at * channels + channels - 1] = (x > w / 3 && x < w / 2) ? 0 : 200;
        }
    // For an RGB map this fills 12 bytes, wrapping at 256: the entries are (0, 37, 74), (111, 148,
    // 185), (222, 3, 40) and (77, 114, 151), four distinct colours.
    for (std::size_t i = 0; i < colourmap.size(); ++i) colourmap[i] = png_byte(i * 37);
    std::string path = dir.file(name);
    // A row stride of 0 tells libpng the rows are packed with no padding, as the vector holds
    // them. A failed write is recorded as a test failure, but the path is still returned.
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                      colourmap.empty() ? nullptr : colourmap.data()),
              0);
    return path;
}

// Every pixel of the two surfaces, as ARGB8888.
bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    // Converting makes new surfaces with four bytes per pixel whatever the inputs use; the
    // caller's surfaces stay unchanged and remain the caller's to free.
    SDL_Surface* x = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* y = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    // A failed conversion yields null and counts as a difference. Sizes must agree before the rows
    // are compared, or the loop would read past the smaller picture.
    bool same = x && y && x->w == y->w && x->h == y->h;
    // Rows are compared one by one over width × 4 bytes, because the pitch may include padding
    // whose contents mean nothing.
    for (int row = 0; same && row < x->h; ++row)
        same = std::memcmp(static_cast<Uint8*>(x->pixels) + row * x->pitch,
                           static_cast<Uint8*>(y->pixels) + row * y->pitch, std::size_t(x->w) * 4) == 0;
    SDL_FreeSurface(x);
    SDL_FreeSurface(y);
    return same;
}

// One generated PNG and what the decoder must report for it; `opaque` is false for the formats
// that carry an alpha channel.
struct PngCase {
    const char* name;
    png_uint_32 format;
    int width, height;
    bool opaque;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

class PngDecoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoding, GivesTheSamePixelsAsSdlImage) {
    const PngCase& c = GetParam();
    tktest::TempDir dir;
    std::string path = writePng(dir, std::string(c.name) + ".png", c.format, c.width, c.height);
    // Starts as the opposite of the expected answer, so a decoder that left the flag untouched
    // would fail the check below.
    bool opaque = !c.opaque;
    SDL_Surface* ours = decodeImage(path, 0, 0, &opaque);
    SDL_Surface* theirs = IMG_Load(path.c_str());
    // These two stop the test on null, since the checks after them dereference the surfaces.
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(ours->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(ours->w, c.width);
    EXPECT_EQ(ours->h, c.height);
    EXPECT_TRUE(samePixels(ours, theirs));
    EXPECT_EQ(opaque, c.opaque);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

// The last argument turns each case's name into the test's suffix. GoogleTest accepts letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PngDecoding,
    ::testing::Values(PngCase{"rgba", PNG_FORMAT_RGBA, 97, 61, false}, PngCase{"rgb", PNG_FORMAT_RGB, 97, 61, true},
                      // Taller than four times its width: the spare rows of the fast path must still fit.
                      PngCase{"tall", PNG_FORMAT_RGBA, 7, 300, false},
                      PngCase{"grey", PNG_FORMAT_GRAY, 40, 30, true}, PngCase{"greyAlpha", PNG_FORMAT_GA, 40, 30, false},
                      PngCase{"palette", PNG_FORMAT_RGB_COLORMAP, 40, 30, true}),
    [](const ::testing::TestParamInfo<PngCase>& param) { return std::string(param.param.name); });

// Each demand is met by the smallest n/8 that satisfies both width and height. For 201 × 100, 4/8
// gives a width of 200, one short, so 5/8 gives 250 × 125; for 10 × 150 the height needs 6/8,
// which makes the width 300.
TEST(ImageDecoding, JpegShownSmallerDecodesAtTheFewestEighthsStillLargeEnough) {
    tktest::TempDir dir;
    std::string png = tktest::writeMarkerImage(dir, "a.png", 400, 200, {200, 30, 30}, {30, 200, 30}, {30, 30, 200});
    SDL_Surface* s = IMG_Load(png.c_str());
    std::string jpg = dir.file("a.jpg");
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 90), 0);
    SDL_FreeSurface(s);

    const struct {
        int atLeastW, atLeastH, w, h;
    } cases[] = {
        {0, 0, 400, 200},      // its own size
        {400, 200, 400, 200},  //
        {500, 250, 400, 200},  // larger: never decoded larger than it is
        {200, 100, 200, 100},  // half
        {201, 100, 250, 125},  // a pixel more than half: five eighths
        {50, 25, 50, 25},      // an eighth
        {10, 150, 300, 150},   // the taller demand decides
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        // The size announced without decoding has to match the size decodeImage then produces, so
        // both are held to the same expected numbers.
        ASSERT_TRUE(decodedSize(jpg, c.atLeastW, c.atLeastH, w, h));
        EXPECT_EQ(w, c.w) << c.atLeastW << "x" << c.atLeastH;
        EXPECT_EQ(h, c.h) << c.atLeastW << "x" << c.atLeastH;
        // Preset to false because a JPEG has no alpha, so the decoder must set the flag itself.
        bool opaque = false;
        SDL_Surface* decoded = decodeImage(jpg, c.atLeastW, c.atLeastH, &opaque);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->w, c.w);
        EXPECT_EQ(decoded->h, c.h);
        EXPECT_TRUE(opaque);
        SDL_FreeSurface(decoded);
    }
    // At its own size, the pixels are SDL_image's.
    SDL_Surface* ours = decodeImage(jpg);
    SDL_Surface* theirs = IMG_Load(jpg.c_str());
    EXPECT_TRUE(samePixels(ours, theirs));
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

TEST(ImageDecoding, RefusesFilesThatAreNotWholePictures) {
    tktest::TempDir dir;
    std::string png = writePng(dir, "good.png", PNG_FORMAT_RGBA, 64, 64);
    // Binary mode keeps line-ending translation from altering the bytes that the damaged copies
    // are cut from.
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
    // closed before its path is returned.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir.file(name), std::ios::binary) << content;
        return dir.file(name);
    };
    // 33 bytes are the 8-byte PNG signature plus the 25-byte IHDR chunk: a valid header that gives
    // a size, with no pixel data after it. The last path is never written.
    const std::string broken[] = {
        write("truncated.png", bytes.substr(0, bytes.size() / 2)),
        write("header-only.png", bytes.substr(0, 33)),
        write("text.png", "not a picture, but long enough to have a header's worth of bytes"),
        write("empty.png", ""),
        dir.file("missing.png"),
    };
    for (const auto& path : broken) EXPECT_EQ(decodeImage(path), nullptr) << path;
    // Decoding the intact source shows that the refusals above come from the damage and not from
    // the way the picture was written.
    SDL_Surface* good = decodeImage(png);
    EXPECT_NE(good, nullptr);
    SDL_FreeSurface(good);
}

}  // namespace
