#include "screens/ScreenRegistry.h"

#include "app/Navigation.h"
#include "screens/home/DayNotePlaceholder.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"

namespace nm {

void registerAllScreens() {
    registerScreen(ScreenId::PassLogin, [] { return PassLogin::createScene(); });
    registerScreen(ScreenId::Home, [] { return MainScreen::createScene(); });
    registerScreen(ScreenId::Setup, [] { return GameStart::createScene(); });
    // Until the day note screen exists, a day opens a placeholder that shows
    // the date it was given.
    registerDayNote([](const std::tm& date) { return DayNotePlaceholder::createScene(date); });
}

}  // namespace nm
