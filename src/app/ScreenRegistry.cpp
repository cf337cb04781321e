#include "app/ScreenRegistry.h"

#include "screens/charts/ShowChart.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"
#include "screens/online/ChatLayer.h"
#include "screens/online/SaveData.h"
#include "screens/online/SignUpLayer.h"
#include "screens/reminders/ReminderLayer.h"
#include "screens/settings/SettingLayer.h"
#include "screens/tools/ContractionLayer.h"
#include "screens/tools/KickLayer.h"
#include "context/AppContext.h"

namespace nm {

void registerAllScreens(AppContext& ctx) {
    Navigator& nav = ctx.navigation();
    nav.registerScreen(ScreenId::PassLogin, [] { return PassLogin::createScene(); });
    nav.registerScreen(ScreenId::Home, [] { return MainScreen::createScene(); });
    nav.registerScreen(ScreenId::Setup, [] { return GameStart::createScene(); });
    nav.registerScreen(ScreenId::Chart, [] { return ShowChart::createScene(); });
    nav.registerScreen(ScreenId::Settings, [] { return SettingLayer::createScene(); });
    nav.registerScreen(ScreenId::Backup, [] { return SaveData::createScene(); });
    nav.registerScreen(ScreenId::SignUp, [] { return SignUpLayer::createScene(); });
    nav.registerScreen(ScreenId::Chat, [] { return ChatLayer::createScene(); });
    nav.registerScreen(ScreenId::KickCounter, [] { return KickLayer::createScene(); });
    nav.registerScreen(ScreenId::Contractions, [] { return ContractionLayer::createScene(); });

    nav.registerScreen(ScreenId::Reminders, [] { return ReminderLayer::createScene(); });
    nav.registerDayNote([](const std::tm& date) { return ListNote::createScene(date); });
}

}  // namespace nm
