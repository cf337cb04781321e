#pragma once
// The splitting rule shared by every stored list and every service reply.
//
// A text is cut at each separator; each separator ends one piece (which may
// be empty, as between two adjacent separators), text after the last
// separator forms one more piece, and a separator at the very end adds no
// empty piece. So "a,b," gives "a" and "b", "" gives nothing, "|||" gives
// three empty pieces.
//
//   for (const auto& key : splitPieces(index, ',')) ...
//   forEachPiece(index, ',', [&](std::string_view piece) { return piece != wanted; });
//
// Pure functions; any thread.
#include <string>
#include <string_view>
#include <vector>

namespace nm {

std::vector<std::string> splitPieces(std::string_view text, char separator);

// Calls `visit` with each piece in order, without copying. `visit` returns
// true to go on and false to stop early. The views point into `text`.
template <typename Visit>
void forEachPiece(std::string_view text, char separator, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (!visit(text.substr(start, end - start))) return;
        start = end + 1;
    }
}

}  // namespace nm
