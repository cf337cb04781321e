#include "toolkit/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "base/Utf8.h"

namespace tk {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The end of the longest prefix of text[pos, end) that fits in widthPx, on a
// caret stop (a letter is not parted from its accents), and at least one
// character even when that is wider than the line.
std::size_t fittingEnd(TTF_Font* font, std::string_view text, std::size_t pos, std::size_t end, int widthPx) {
    std::string rest(text.substr(pos, end - pos));
    int extent = 0, count = 0;
    if (TTF_MeasureUTF8(font, rest.c_str(), widthPx, &extent, &count) != 0) count = 0;
    std::size_t fit = pos + nm::utf8BoundaryAfter(rest, std::size_t(std::max(0, count)));
    std::size_t stop = pos;
    for (std::size_t next = nextCaretStop(text, stop); next <= fit && next > stop; next = nextCaretStop(text, stop))
        stop = next;
    // The measure is an estimate (it does not shape accents onto their
    // letters); the shaped advance decides.
    auto fits = [&](std::size_t to) { return textAdvance(font, text.substr(pos, to - pos)) <= widthPx; };
    while (stop > pos && !fits(stop)) stop = previousCaretStop(text, stop);
    while (stop < end && fits(nextCaretStop(text, stop))) stop = nextCaretStop(text, stop);
    return stop > pos ? stop : std::min(end, nextCaretStop(text, pos));
}

void wrapParagraph(TTF_Font* font, std::string_view text, std::size_t pos, std::size_t end, int widthPx,
                   std::vector<TextLine>& out) {
    while (true) {
        if (widthPx <= 0 || !font || pos == end || textAdvance(font, text.substr(pos, end - pos)) <= widthPx) {
            out.push_back({pos, end});
            return;
        }
        std::size_t fit = fittingEnd(font, text, pos, end, widthPx);
        // Blanks that end the paragraph stay on its last line.
        std::size_t tail = fit;
        while (tail < end && isBlank(text[tail])) ++tail;
        if (tail == end) {
            out.push_back({pos, end});
            return;
        }
        // Break at the last blank within reach (the one right after the
        // fitting part counts too), dropping the run of blanks there.
        std::size_t blank = fit;
        while (blank > pos && !isBlank(text[blank])) --blank;
        std::size_t lineEnd = blank;
        while (lineEnd > pos && isBlank(text[lineEnd - 1])) --lineEnd;
        if (lineEnd > pos) {
            out.push_back({pos, lineEnd});
            pos = blank;
            while (pos < end && isBlank(text[pos])) ++pos;
            continue;
        }
        out.push_back({pos, fit});
        pos = fit;
    }
}

}  // namespace

std::size_t nextCaretStop(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    pos = nm::utf8NextBoundary(text, pos);
    while (pos < text.size()) {
        nm::Utf8Step s = nm::utf8StepAt(text, pos);
        if (!s.valid || !isCombiningMark(s.codePoint)) break;
        pos += s.length;
    }
    return pos;
}

std::size_t previousCaretStop(std::string_view text, std::size_t pos) {
    if (pos > text.size()) pos = text.size();
    while (pos > 0) {
        pos = nm::utf8PreviousBoundary(text, pos);
        nm::Utf8Step s = nm::utf8StepAt(text, pos);
        if (!s.valid || !isCombiningMark(s.codePoint)) break;
    }
    return pos;
}

int textAdvance(TTF_Font* font, std::string_view text) {
    if (!font || text.empty()) return 0;
    std::string copy(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<TextLine> wrapText(TTF_Font* font, std::string_view text, int widthPx) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        wrapParagraph(font, text, start, end, widthPx, lines);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return lines;
}

}  // namespace tk
