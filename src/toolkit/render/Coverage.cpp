#include "toolkit/render/Coverage.h"

#include <SDL_stdinc.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tk {

std::vector<SDL_Rect> Coverage::inkBands(const void* pixels, int pitch, int width, int height) {
    std::vector<SDL_Rect> bands;
    SDL_Rect band{0, 0, 0, 0};
    int x0 = width, x1 = -1;
    auto close = [&](int endRow) {
        if (x1 >= x0) bands.push_back({x0, band.y, x1 - x0 + 1, endRow - band.y});
        x0 = width;
        x1 = -1;
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + std::size_t(y) * pitch);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (row[x] >> 24) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) {
            close(y);  // an empty row ends a band
            continue;
        }
        if (x1 < x0) band.y = y;  // a band starts
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    close(height);
    return bands;
}

SDL_Rect Coverage::opaqueCore(const void* pixels, int pitch, int width, int height) {
    // Each row's longest run of opaque pixels; rows whose run spans most of
    // the width make the core, the longest stretch of them, cut to the
    // columns every one of them covers.
    SDL_Rect best{0, 0, 0, 0};
    int runStart = 0, coreX0 = 0, coreX1 = width, top = -1;
    auto finish = [&](int endRow) {
        if (top >= 0 && (coreX1 - coreX0) * (endRow - top) > best.w * best.h)
            best = {coreX0, top, coreX1 - coreX0, endRow - top};
        top = -1;
    };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + std::size_t(y) * pitch);
        int bestStart = 0, bestLength = 0;
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                runStart = x + 1;
                continue;
            }
            if (x + 1 - runStart > bestLength) {
                bestLength = x + 1 - runStart;
                bestStart = runStart;
            }
        }
        runStart = 0;
        if (bestLength * 4 < width * 3) {
            finish(y);
            continue;
        }
        if (top < 0) {
            top = y;
            coreX0 = bestStart;
            coreX1 = bestStart + bestLength;
        } else {
            int x0 = std::max(coreX0, bestStart), x1 = std::min(coreX1, bestStart + bestLength);
            if ((x1 - x0) * 4 < width * 3) {
                finish(y);
                top = y;
                x0 = bestStart;
                x1 = bestStart + bestLength;
            }
            coreX0 = x0;
            coreX1 = x1;
        }
    }
    finish(height);
    // Too small to pay for the extra copies.
    return best.w * best.h * 2 >= width * height ? best : SDL_Rect{0, 0, 0, 0};
}

Coverage::Fold Coverage::columnFold(const void* pixels, int pitch, int width, int height) {
    constexpr int kTile = 64;
    constexpr std::size_t kWorthBytes = 512u << 10;
    Fold fold;
    // A picture too small to save that much even when all alike is not read.
    if (width < 2 * kTile || height <= 0 || std::size_t(width - kTile) * std::size_t(height) * 4 < kWorthBytes)
        return fold;
    // alike[x]: column x equals column x - 1 in every row read so far.
    std::vector<char> alike(std::size_t(width), 1);
    alike[0] = 0;
    int left = width - 1;
    for (int y = 0; y < height && left > 0; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + std::size_t(y) * pitch);
        for (int x = 1; x < width; ++x)
            if (alike[std::size_t(x)] && row[x] != row[x - 1]) {
                alike[std::size_t(x)] = 0;
                --left;
            }
    }
    int bestFrom = 0, bestTo = 0;
    for (int x = 1; x < width;) {
        if (!alike[std::size_t(x)]) {
            ++x;
            continue;
        }
        int from = x - 1;
        while (x < width && alike[std::size_t(x)]) ++x;
        if (x - from > bestTo - bestFrom) bestFrom = from, bestTo = x;
    }
    if (bestTo - bestFrom <= kTile || std::size_t(bestTo - bestFrom - kTile) * std::size_t(height) * 4 < kWorthBytes)
        return fold;
    return {bestFrom, bestTo, kTile};
}

std::vector<int> Coverage::rowRuns(const void* pixels, int pitch, int width, int height) {
    constexpr std::size_t kWorthBytes = 512u << 10;
    const std::size_t row = std::size_t(std::max(width, 0)) * 4;
    if (width <= 0 || height < 2 || std::size_t(height - 1) * row < kWorthBytes) return {};
    std::vector<int> starts{0};
    const auto* bytes = static_cast<const Uint8*>(pixels);
    for (int y = 1; y < height; ++y)
        if (std::memcmp(bytes + std::size_t(y) * pitch, bytes + std::size_t(y - 1) * pitch, row) != 0)
            starts.push_back(y);
    if (std::size_t(height - int(starts.size())) * row < kWorthBytes) return {};
    starts.push_back(height);
    return starts;
}

}  // namespace tk
