#pragma once
// ScrollingList: the look every scrolling list of the app shares: it scrolls
// up and down with a bounce at its ends, takes touches, and shows its scroll
// bar half a unit in from the corner. Where it stands (its anchor and
// position) and what it holds stay the screen's own.
//
//   m_scroll = makeScrollingList("list", {W, viewHeight}, innerHeight);
//   m_scroll->setAnchorPoint({0, 0.5f});
//   m_scroll->setPosition(0, viewHeight / 2);
//
// Threading: UI thread only.
#include <memory>

#include "toolkit/Geometry.h"

namespace tk {
class ScrollView;
}

namespace nm {

// A list of the view size `view` (design units) over content `innerHeight`
// tall and as wide as the view, named `name`.
std::shared_ptr<tk::ScrollView> makeScrollingList(const char* name, tk::Size view, float innerHeight);

}  // namespace nm
