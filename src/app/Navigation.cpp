#include "app/Navigation.h"

#include <map>

#include "toolkit/Director.h"

namespace nm {
namespace {

std::map<ScreenId, SceneFactory>& factories() {
    static std::map<ScreenId, SceneFactory> f;
    return f;
}

DayNoteFactory& dayNoteFactory() {
    static DayNoteFactory f;
    return f;
}

std::function<void()>& menuCloser() {
    static std::function<void()> c;
    return c;
}

}  // namespace

BackAction backActionFor(ScreenId screen) {
    switch (screen) {
        case ScreenId::PassLogin:
        case ScreenId::Setup:
        case ScreenId::Home:
        case ScreenId::Placeholder: return BackAction::QuitGame;
        case ScreenId::DayNote:
        case ScreenId::Settings: return BackAction::CloseLayer;
        case ScreenId::Chat:
        case ScreenId::SignUp:
        case ScreenId::Chart: return BackAction::LeaveToHome;
        case ScreenId::Backup: return BackAction::LeaveToSettings;
    }
    return BackAction::QuitGame;
}

void registerScreen(ScreenId id, SceneFactory factory) { factories()[id] = std::move(factory); }

void registerDayNote(DayNoteFactory factory) { dayNoteFactory() = std::move(factory); }

bool isRegistered(ScreenId id) {
    if (id == ScreenId::DayNote) return bool(dayNoteFactory());
    return factories().count(id) != 0;
}

tk::ScenePtr sceneFor(ScreenId id) {
    auto it = factories().find(id);
    if (it == factories().end() || !it->second) return nullptr;
    return it->second();
}

bool goTo(ScreenId id) {
    auto scene = sceneFor(id);
    if (!scene) return false;
    tk::Director::instance().replaceScene(scene);
    return true;
}

bool goToDayNote(const std::tm& date) {
    if (!dayNoteFactory()) return false;
    auto scene = dayNoteFactory()(date);
    if (!scene) return false;
    tk::Director::instance().replaceScene(scene);
    return true;
}

void setMenuCloser(std::function<void()> closer) { menuCloser() = std::move(closer); }

void closeSlideMenu() {
    if (menuCloser()) menuCloser()();
}

}  // namespace nm
