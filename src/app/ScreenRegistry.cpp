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
    nav.registerScreen(ScreenId::PassLogin, [&ctx] { return PassLogin::createScene(ctx); });
    nav.registerScreen(ScreenId::Home, [&ctx] { return MainScreen::createScene(ctx); });
    nav.registerScreen(ScreenId::Setup, [&ctx] { return GameStart::createScene(ctx); });
    nav.registerScreen(ScreenId::Chart, [&ctx] { return ShowChart::createScene(ctx); });
    nav.registerScreen(ScreenId::Settings, [&ctx] { return SettingLayer::createScene(ctx); });
    nav.registerScreen(ScreenId::Backup, [&ctx] { return SaveData::createScene(ctx); });
    nav.registerScreen(ScreenId::SignUp, [&ctx] { return SignUpLayer::createScene(ctx); });
    nav.registerScreen(ScreenId::Chat, [&ctx] { return ChatLayer::createScene(ctx); });
    nav.registerScreen(ScreenId::KickCounter, [&ctx] { return KickLayer::createScene(ctx); });
    nav.registerScreen(ScreenId::Contractions, [&ctx] { return ContractionLayer::createScene(ctx); });

    nav.registerScreen(ScreenId::Reminders, [&ctx] { return ReminderLayer::createScene(ctx); });
    nav.registerDayNote([&ctx](const std::tm& date) { return ListNote::createScene(ctx, date); });
}

}  // namespace nm
