#pragma once
// Covers: the parts of a frame that a later picture replaces outright, so
// that nothing drawn beneath them before need be drawn at all. A picture
// copied straight (opaque, unmodulated), or the opaque core of one, sets
// every pixel it lands on whatever lay there; a screen's background under
// its panels is copied for nothing. A planning pass over the frame notes
// where each picture copy lands opaquely; the drawing pass then cuts every
// pixel-for-pixel copy to what no later cover hides. The frame's pixels are
// the same: only work that a later copy would overwrite is left out.
//
// Pictures are counted in both passes in the order they are drawn, which is
// the same in both (the tree does not change between them); a cover is
// known by the count of the picture that lays it.
//
// Threading: UI thread only.
#include <cstddef>
#include <vector>

#include <SDL_rect.h>

namespace tk {

class Covers {
public:
    // The planning pass starts: covers of the frame before are gone.
    void beginPlan();
    // The drawing pass starts, with the covers the plan found.
    void beginDraw();
    // The frame is over: no cover outlives it.
    void endFrame();

    // Every picture drawn (or planned) counts, laid or not.
    void nextPicture() { ++m_pictures; }
    // While planning: the picture being drawn replaces `rect` (pixels, cut
    // to where it can land).
    void note(const SDL_Rect& rect);
    // While drawing: the parts of `to` (pixels) that no later picture
    // covers, in `pieces`; false, with `pieces` untouched, when none covers
    // any of it.
    bool cut(const SDL_Rect& to, std::vector<SDL_Rect>& pieces);
    // Pixels the drawing pass left out, from the last plan on (benchmarks
    // and tests).
    std::size_t leftOut() const { return m_leftOut; }

private:
    struct Cover {
        std::size_t picture;
        SDL_Rect rect;
    };
    std::vector<Cover> m_covers;  // in the order they are laid
    std::size_t m_pictures = 0;
    std::size_t m_next = 0;       // the first cover laid after the pictures so far
    std::size_t m_leftOut = 0;
};

}  // namespace tk
