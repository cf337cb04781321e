#include "ui/ScrollingList.h"

#include "toolkit/ScrollView.h"

namespace nm {

std::shared_ptr<tk::ScrollView> makeScrollingList(const char* name, tk::Size view, float innerHeight) {
    auto list = tk::ScrollView::create();
    list->setName(name);
    list->setContentSize(view);
    list->setInnerContainerSize({view.width, innerHeight});
    list->setBounceEnabled(true);
    list->setTouchEnabled(true);
    list->setScrollBarPositionFromCorner({0.5f, 1});
    return list;
}

}  // namespace nm
