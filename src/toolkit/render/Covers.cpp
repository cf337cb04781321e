#include "toolkit/render/Covers.h"

#include <utility>

namespace tk {
namespace {

// Small covers cost more to cut around than they save.
constexpr int kLeastArea = 48 * 48;

// `r` less `c`, as up to four rectangles that do not overlap.
void subtract(const SDL_Rect& r, const SDL_Rect& c, std::vector<SDL_Rect>& out) {
    SDL_Rect i;
    if (!SDL_IntersectRect(&r, &c, &i)) {
        out.push_back(r);
        return;
    }
    if (i.y > r.y) out.push_back({r.x, r.y, r.w, i.y - r.y});                                // above
    if (i.y + i.h < r.y + r.h) out.push_back({r.x, i.y + i.h, r.w, r.y + r.h - i.y - i.h});  // below
    if (i.x > r.x) out.push_back({r.x, i.y, i.x - r.x, i.h});                                // left
    if (i.x + i.w < r.x + r.w) out.push_back({i.x + i.w, i.y, r.x + r.w - i.x - i.w, i.h});  // right
}

}  // namespace

void Covers::beginPlan() {
    m_covers.clear();
    m_leftOut = 0;
    m_pictures = 0;
    m_next = 0;
}

void Covers::beginDraw() {
    m_pictures = 0;
    m_next = 0;
}

void Covers::endFrame() {
    m_covers.clear();
    m_pictures = 0;
    m_next = 0;
}

void Covers::note(const SDL_Rect& rect) {
    if (m_pictures == 0 || rect.w <= 0 || rect.h <= 0 || rect.w * rect.h < kLeastArea) return;
    m_covers.push_back({m_pictures - 1, rect});
}

bool Covers::cut(const SDL_Rect& to, std::vector<SDL_Rect>& pieces) {
    // Only covers laid by pictures after the one being drawn hide it (a
    // picture's own cover is itself).
    while (m_next < m_covers.size() && m_covers[m_next].picture < m_pictures) ++m_next;
    bool hidden = false;
    for (std::size_t i = m_next; i < m_covers.size() && !hidden; ++i)
        hidden = SDL_HasIntersection(&to, &m_covers[i].rect);
    if (!hidden) return false;
    std::vector<SDL_Rect> left{to}, next;
    for (std::size_t i = m_next; i < m_covers.size() && !left.empty(); ++i) {
        next.clear();
        for (const SDL_Rect& r : left) subtract(r, m_covers[i].rect, next);
        left.swap(next);
    }
    std::size_t kept = 0;
    for (const SDL_Rect& r : left) kept += std::size_t(r.w) * r.h;
    m_leftOut += std::size_t(to.w) * to.h - kept;
    pieces = std::move(left);
    return true;
}

}  // namespace tk
