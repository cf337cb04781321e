#include "context/Navigation.h"

#include "toolkit/Director.h"

namespace nm {

BackAction backActionFor(ScreenId screen) {
    switch (screen) {
        case ScreenId::PassLogin:
        case ScreenId::Setup:
        case ScreenId::Home:
        case ScreenId::Placeholder: return BackAction::QuitGame;
        case ScreenId::DayNote:
        case ScreenId::Settings:
        case ScreenId::Reminders: return BackAction::CloseLayer;
        case ScreenId::Chat:
        case ScreenId::SignUp:
        case ScreenId::Chart:
        case ScreenId::KickCounter:
        case ScreenId::Contractions: return BackAction::LeaveToHome;
        case ScreenId::Backup: return BackAction::LeaveToSettings;
    }
    return BackAction::QuitGame;
}

bool Navigator::isRegistered(ScreenId id) const {
    if (id == ScreenId::DayNote) return bool(m_dayNote);
    return m_factories.count(id) != 0;
}

tk::ScenePtr Navigator::sceneFor(ScreenId id) const {
    auto it = m_factories.find(id);
    if (it == m_factories.end() || !it->second) return nullptr;
    return it->second();
}

bool Navigator::goTo(ScreenId id) {
    auto scene = sceneFor(id);
    if (!scene) return false;
    m_director.replaceScene(scene);
    return true;
}

bool Navigator::goToDayNote(const std::tm& date) {
    if (!m_dayNote) return false;
    auto scene = m_dayNote(date);
    if (!scene) return false;
    m_director.replaceScene(scene);
    return true;
}

}  // namespace nm
