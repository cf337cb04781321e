#include "model/Pieces.h"

namespace nm {

std::vector<std::string> splitPieces(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    forEachPiece(text, separator, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    });
    return pieces;
}

}  // namespace nm
