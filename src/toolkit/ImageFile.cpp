#include "toolkit/ImageFile.h"

#include <SDL.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tk {
namespace {

using Bytes = std::vector<unsigned char>;

bool readWholeFile(const std::string& path, Bytes& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(std::size_t(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

SDL_Surface* newArgbSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// PNG ------------------------------------------------------------------------
//
// The pictures the app ships are 8-bit RGBA or RGB and not interlaced. For
// those the image data is inflated in one go with libdeflate, several times
// faster than zlib's streaming inflate on flat artwork, and the row filters
// are undone here; anything else goes through libpng.

struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filter of one row in place; `prior` is the row above, already
// unfiltered, in a buffer of its own (null for the first row). `bpp` bytes
// make a pixel.
bool unfilterRow(int filter, unsigned char* __restrict row, const unsigned char* __restrict prior,
                 std::size_t length, int bpp) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (std::size_t x = bpp; x < length; ++x) row[x] = static_cast<unsigned char>(row[x] + row[x - bpp]);
            return true;
        case 2:
            if (prior)
                for (std::size_t x = 0; x < length; ++x) row[x] = static_cast<unsigned char>(row[x] + prior[x]);
            return true;
        case 3:
            for (std::size_t x = 0; x < length; ++x) {
                int left = x >= std::size_t(bpp) ? row[x - bpp] : 0;
                int up = prior ? prior[x] : 0;
                row[x] = static_cast<unsigned char>(row[x] + ((left + up) >> 1));
            }
            return true;
        case 4:
            for (std::size_t x = 0; x < length; ++x) {
                int left = x >= std::size_t(bpp) ? row[x - bpp] : 0;
                int up = prior ? prior[x] : 0;
                int upLeft = prior && x >= std::size_t(bpp) ? prior[x - bpp] : 0;
                row[x] = static_cast<unsigned char>(row[x] + paeth(left, up, upLeft));
            }
            return true;
        default: return false;
    }
}

// The fast path; null (and nothing reported) when the file is not one it
// takes, so that libpng gets it. The image data is inflated into the far
// end of the surface's own buffer (made a few rows taller than the picture,
// enough for the filter byte of every row), and each row, once unfiltered,
// is written out as ARGB from the front: the rows written never reach the
// rows not yet read.
SDL_Surface* decodeSimplePng(const Bytes& file, bool& opaque) {
    if (file.size() < 8 + 25 || std::memcmp(file.data(), kPngSignature, 8) != 0) return nullptr;
    PngHeader h;
    Bytes compressed;
    std::size_t pos = 8;
    bool header = false, end = false;
    while (pos + 12 <= file.size() && !end) {
        std::uint32_t length = be32(&file[pos]);
        const unsigned char* type = &file[pos + 4];
        const unsigned char* data = &file[pos + 8];
        if (length > file.size() - pos - 12) return nullptr;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            h.width = be32(data);
            h.height = be32(data + 4);
            h.bitDepth = data[8];
            h.colourType = data[9];
            h.interlace = data[12];
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
            return nullptr;  // transparency or colour keys: libpng's business
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        }
        pos += 12 + length;
    }
    if (!header || !end || h.bitDepth != 8 || h.interlace != 0 || (h.colourType != 6 && h.colourType != 2))
        return nullptr;
    if (h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384) return nullptr;
    const int bpp = h.colourType == 6 ? 4 : 3;
    const std::size_t stride = std::size_t(h.width) * bpp;
    const std::size_t rawSize = (stride + 1) * h.height;

    const std::uint32_t spareRows = std::max<std::uint32_t>(1, (h.height + 4 * h.width - 1) / (4 * h.width));
    SDL_Surface* s = newArgbSurface(int(h.width), int(h.height + spareRows));
    if (!s) return nullptr;
    auto* base = static_cast<unsigned char*>(s->pixels);
    const std::size_t total = std::size_t(s->pitch) * s->h;
    bool fits = std::size_t(s->pitch) == std::size_t(h.width) * 4 && rawSize <= total;
    libdeflate_decompressor* inflater = fits ? libdeflate_alloc_decompressor() : nullptr;
    std::size_t produced = 0;
    unsigned char* raw = base + (total - rawSize);
    bool inflated = inflater && libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(), raw,
                                                           rawSize, &produced) == LIBDEFLATE_SUCCESS &&
                    produced == rawSize;
    if (inflater) libdeflate_free_decompressor(inflater);
    std::unique_ptr<unsigned char[]> prior(inflated ? new unsigned char[stride] : nullptr);
    Uint32 alphas = 0xFF;
    for (std::uint32_t y = 0; inflated && y < h.height; ++y) {
        unsigned char* row = raw + y * (stride + 1);
        if (!unfilterRow(row[0], row + 1, y ? prior.get() : nullptr, stride, bpp)) {
            inflated = false;
            break;
        }
        std::memcpy(prior.get(), row + 1, stride);
        auto* out = reinterpret_cast<Uint32*>(base + std::size_t(y) * s->pitch);
        const unsigned char* p = prior.get();
        if (bpp == 4) {
            for (std::uint32_t x = 0; x < h.width; ++x, p += 4) {
                alphas &= p[3];
                out[x] = (Uint32(p[3]) << 24) | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2];
            }
        } else {
            for (std::uint32_t x = 0; x < h.width; ++x, p += 3)
                out[x] = 0xFF000000u | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2];
        }
    }
    if (!inflated) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // The spare rows go: the surface is the picture's size again.
    s->h = int(h.height);
    SDL_SetClipRect(s, nullptr);
    opaque = alphas == 0xFF;
    return s;
}

struct PngSource {
    const Bytes* bytes;
    std::size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->at + count > src->bytes->size()) png_error(png, "truncated");
    std::memcpy(out, src->bytes->data() + src->at, count);
    src->at += count;
}

// Any other PNG, expanded by libpng to 8-bit BGRA. Kept free of C++ objects
// with destructors between the setjmp and libpng's longjmp.
SDL_Surface* decodePngWithLibpng(const Bytes& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    SDL_Surface* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    PngSource source{&file, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (surface) SDL_FreeSurface(surface);
        std::free(rows);
        return nullptr;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "size");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    surface = newArgbSurface(int(w), int(h));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!surface || !rows) png_error(png, "memory");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = static_cast<png_bytep>(surface->pixels) + y * surface->pitch;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    return surface;
}

// JPEG -----------------------------------------------------------------------

// libjpeg rounds a scaled dimension up.
int jpegScaled(int size, int eighths) { return (size * eighths + 7) / 8; }

// The fewest eighths of its size a JPEG can be decoded at and still be at
// least the size asked for (8: its own size).
int jpegEighths(int width, int height, int atLeastW, int atLeastH) {
    if (atLeastW <= 0 || atLeastH <= 0) return 8;
    for (int m = 1; m < 8; ++m)
        if (jpegScaled(width, m) >= atLeastW && jpegScaled(height, m) >= atLeastH) return m;
    return 8;
}

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf escape;
};

void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1); }
void jpegQuiet(j_common_ptr) {}

// libjpeg's defaults (the slow exact DCT, smooth upsampling), as SDL_image
// used them, straight into ARGB order; at 1/8 steps when asked for less.
SDL_Surface* decodeJpeg(const Bytes& file, int atLeastW, int atLeastH) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegFailed;
    errors.mgr.output_message = jpegQuiet;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 3 && info.num_components != 1) {
        jpeg_destroy_decompress(&info);
        return nullptr;  // CMYK and the like: not pictures of ours
    }
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    info.out_color_space = JCS_EXT_BGRA;  // ARGB8888 in memory order
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    info.scale_num = jpegEighths(int(info.image_width), int(info.image_height), atLeastW, atLeastH);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    surface = newArgbSurface(int(info.output_width), int(info.output_height));
    if (!surface) std::longjmp(errors.escape, 1);
    // Many rows a call: in the browser each call out of this function
    // (which holds a setjmp) is a round trip through the page's script.
    constexpr JDIMENSION kRowsPerCall = 16;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[kRowsPerCall];
        JDIMENSION n = std::min<JDIMENSION>(kRowsPerCall, info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = static_cast<JSAMPROW>(surface->pixels) + std::size_t(info.output_scanline + i) * surface->pitch;
        jpeg_read_scanlines(&info, rows, n);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

}  // namespace

bool readImageSize(const std::string& path, int& width, int& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[26];
    std::size_t n = std::fread(h, 1, sizeof h, f);
    bool ok = false;
    auto be16 = [](const unsigned char* p) { return (p[0] << 8) | p[1]; };
    if (n >= 24 && std::memcmp(h, kPngSignature, 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0) {
        width = int(be32(h + 16));
        height = int(be32(h + 20));
        ok = true;
    } else if (n >= 4 && h[0] == 0xFF && h[1] == 0xD8) {
        // Walk the segments up to the first start-of-frame marker.
        long pos = 2;
        unsigned char m[9];
        for (int guard = 0; guard < 512 && !ok; ++guard) {
            if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(m, 1, 4, f) != 4 || m[0] != 0xFF) break;
            int marker = m[1];
            if (marker == 0xFF) { ++pos; continue; }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) { pos += 2; continue; }
            int len = be16(m + 2);
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                if (std::fread(m + 4, 1, 5, f) != 5) break;
                height = be16(m + 5);
                width = be16(m + 7);
                ok = true;
            }
            pos += 2 + len;
        }
    }
    std::fclose(f);
    return ok && width > 0 && height > 0 && width < 65536 && height < 65536;
}

bool decodedSize(const std::string& path, int atLeastWidth, int atLeastHeight, int& width, int& height) {
    if (!readImageSize(path, width, height)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    unsigned char magic[2] = {0, 0};
    bool read = f && std::fread(magic, 1, 2, f) == 2;
    if (f) std::fclose(f);
    if (read && magic[0] == 0xFF && magic[1] == 0xD8) {
        int m = jpegEighths(width, height, atLeastWidth, atLeastHeight);
        width = jpegScaled(width, m);
        height = jpegScaled(height, m);
    }
    return true;
}

SDL_Surface* decodeImage(const std::string& path, int atLeastWidth, int atLeastHeight, bool* opaque) {
    Bytes file;
    if (!readWholeFile(path, file) || file.size() < 8) return nullptr;
    SDL_Surface* s = nullptr;
    bool isJpeg = file[0] == 0xFF && file[1] == 0xD8;
    if (isJpeg) {
        s = decodeJpeg(file, atLeastWidth, atLeastHeight);
    } else if (std::memcmp(file.data(), kPngSignature, 8) == 0) {
        bool fullyOpaque = false;
        s = decodeSimplePng(file, fullyOpaque);
        if (s) {
            if (opaque) *opaque = fullyOpaque;
            return s;
        }
        s = decodePngWithLibpng(file);
    }
    if (s && opaque) *opaque = isJpeg || allOpaque(s);
    return s;
}

bool writePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(rgb->w);
    image.height = png_uint_32(rgb->h);
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb->pixels, rgb->pitch, nullptr) != 0;
    png_image_free(&image);
    SDL_FreeSurface(rgb);
    return ok;
}

}  // namespace tk
