#pragma once
// Coverage: what a texture's alpha tells a copy of it, found once when its
// pixels are made. An opaque texture, or its opaque core, drawn unmodulated
// replaces what lies beneath: it is copied without blending, which gives the
// same pixels much faster. Blending leaves a pixel of alpha 0 as it was, so
// of a text only its ink bands need copying, and text is mostly air.
//
// Threading: plain values and pure functions over the pixels they are
// given; any thread (the decode pool finds a picture's core on its helpers).
#include <vector>

#include <SDL_rect.h>

namespace tk {

struct Coverage {
    bool opaque = false;
    SDL_Rect core{0, 0, 0, 0};
    // Borrowed from whoever made the texture (a label) for one copy.
    const std::vector<SDL_Rect>* ink = nullptr;
    // A wide panel is mostly columns alike: its texture keeps only the first
    // `tile` of the alike columns [from, to) and copies them again across the
    // run, which gives the same pixels from a fraction of the memory.
    struct Fold {
        int from = 0, to = 0, tile = 0;  // tile 0: the texture is kept whole
        // The texture's width for a picture `width` wide.
        int keptWidth(int width) const { return tile > 0 ? width - (to - from) + tile : width; }
        // The texture column that holds the picture's column `x`.
        int keptColumn(int x) const { return x < from ? x : x < to ? from + (x - from) % tile : x - (to - from) + tile; }
    } fold;
    // A panel's rows come in runs of alike rows too: its texture keeps one
    // row of each run, its row k standing for the picture's rows
    // [rowStarts[k], rowStarts[k + 1]) (empty: every row kept).
    std::vector<int> rowStarts;
    // A soft backdrop is kept at half its size each way (render/Halved.h).
    bool halved = false;
    // The size of the texture kept for a picture `width` × `height`.
    int keptWidth(int width) const { return halved ? (width + 1) / 2 : fold.keptWidth(width); }
    int keptHeight(int height) const {
        return halved ? (height + 1) / 2 : rowStarts.empty() ? height : int(rowStarts.size()) - 1;
    }
    bool keptSmaller() const { return halved || fold.tile > 0 || !rowStarts.empty(); }
    // Kept in a form that only our own straight-into-the-surface copies
    // can draw (SDL would need every row).
    bool needsOwnCopies() const { return halved || !rowStarts.empty(); }

    // The parts of ARGB8888 pixels that are not wholly transparent, as bands
    // of rows each cut to the columns their ink spans (a text's lines).
    static std::vector<SDL_Rect> inkBands(const void* pixels, int pitch, int width, int height);
    // The largest block of rows whose middle is wholly opaque, cut to the
    // columns all of them are opaque in (empty when there is none worth it).
    static SDL_Rect opaqueCore(const void* pixels, int pitch, int width, int height);
    // The longest run of alike columns, when folding it saves enough to be
    // worth the extra copies (no fold otherwise).
    static Fold columnFold(const void* pixels, int pitch, int width, int height);
    // The start rows of the runs of alike rows (and `height` after the
    // last), when keeping one row of each saves enough to be worth the
    // extra copies; empty otherwise.
    static std::vector<int> rowRuns(const void* pixels, int pitch, int width, int height);
};

}  // namespace tk
