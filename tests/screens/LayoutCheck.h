#pragma once
// Where a node stands on the screen, and the two questions the layout tests
// ask of such boxes: does one lie under another, does one stay inside another.
#include <string>

#include "toolkit/Geometry.h"
#include "toolkit/Node.h"

namespace nmtest {

inline tk::Rect screenBox(const tk::Node& node) {
    return tk::transformedHull(node.nodeToWorldTransform(), node.getContentSize());
}

// A hair of tolerance: boxes that only touch (a caption's box ends where its
// edit box begins; rows stand 130.2 apart and are 130 tall) do not overlap.
constexpr float kHair = 0.5f;

inline bool overlap(const tk::Rect& a, const tk::Rect& b) {
    return a.minX() < b.maxX() - kHair && b.minX() < a.maxX() - kHair && a.minY() < b.maxY() - kHair &&
           b.minY() < a.maxY() - kHair;
}

inline bool inside(const tk::Rect& inner, const tk::Rect& outer) {
    return inner.minX() >= outer.minX() - kHair && inner.maxX() <= outer.maxX() + kHair &&
           inner.minY() >= outer.minY() - kHair && inner.maxY() <= outer.maxY() + kHair;
}

// A node as a failure message names it: class, name, text and box.
inline std::string describe(const tk::Node& node) {
    tk::Rect r = screenBox(node);
    return std::string(node.className()) + " " + node.getName() + " \"" + node.describedText() + "\" at " +
           std::to_string(r.minX()) + "," + std::to_string(r.minY()) + " " + std::to_string(r.size.width) + "x" +
           std::to_string(r.size.height);
}

}  // namespace nmtest
