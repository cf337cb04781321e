#include "screens/home/PlaceholderScreen.h"

#include "toolkit/Label.h"

namespace nm {

bool PlaceholderScreen::init() {
    if (!initScreen({ScreenId::Placeholder, "img/bg1.jpg"})) return false;
    auto title = tk::Label::createWithTTF("Nine Moons", "UVNCatBienNhe_R.ttf", 90);
    title->setColor({120, 70, 95});
    title->setPosition(m_visibleSize.width / 2, m_visibleSize.height * 0.6f);
    addChild(title, 1);
    auto line = tk::Label::createWithTTF("Chín tháng mười ngày, bên mẹ mỗi ngày", "UVNCatBienNhe_R.ttf", 44);
    line->setColor({90, 70, 80});
    line->setPosition(m_visibleSize.width / 2, m_visibleSize.height * 0.6f - 110);
    addChild(line, 1);
    return true;
}

}  // namespace nm
