#pragma once
// TextLayout: where the lines of a text break, measured in one font. Labels
// wrap through it at a reference size (the font size in design units, one
// pixel per unit), so a text breaks at the same words at every pixel scale
// and a window resized later keeps the layout its screen was built for; edit
// boxes put their caret on the same lines.
//
//   auto lines = tk::wrapText(font, text, 768);  // pixels of that font
//   for (auto& l : lines) draw(text.substr(l.begin, l.end - l.begin));
//
// A line breaks at a line feed, or at the last blank that lets it fit the
// width (the blanks there belong to no line), or, in a word wider than the
// width, between two characters. Blanks at the very end of the text stay on
// its last line, so a caret typed after them stays where they end.
//
// UI thread only (fonts are SDL_ttf's).
#include <cstddef>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace tk {

// Bytes [begin, end) of the text.
struct TextLine {
    std::size_t begin = 0, end = 0;
    bool operator==(const TextLine&) const = default;
};

// At least one line (an empty text is one empty line). `widthPx` <= 0 breaks
// at line feeds only.
std::vector<TextLine> wrapText(TTF_Font* font, std::string_view text, int widthPx);

// The pen advance of the text in pixels (0 for an empty text or no font).
int textAdvance(TTF_Font* font, std::string_view text);

// The byte position where the character at `pos` ends, or where the one
// before `pos` starts, taking combining marks (accents typed on their own)
// with the letter they sit on, so a caret never stands between the two.
std::size_t nextCaretStop(std::string_view text, std::size_t pos);
std::size_t previousCaretStop(std::string_view text, std::size_t pos);

}  // namespace tk
