/*
 * Gives the navigation a factory for each screen, run when called rather than here; the day note
 * is registered apart because its factory needs the date to show.
 */
#include "screens/ScreenRegistry.h"

#include "app/Navigation.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"

namespace nm {

void registerAllScreens() {
    registerScreen(ScreenId::PassLogin, [] { return PassLogin::createScene(); });
    registerScreen(ScreenId::Home, [] { return MainScreen::createScene(); });
    registerScreen(ScreenId::Setup, [] { return GameStart::createScene(); });
    registerDayNote([](const std::tm& date) { return ListNote::createScene(date); });
}

}  // namespace nm
