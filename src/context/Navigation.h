#pragma once
// Navigation: how screens reach one another without knowing each other's
// classes, and what the back key does on each screen.
//
// Each screen registers its scene factory once at start (the composition
// root does it); `goTo` then builds that screen's scene and asks the director
// to replace the running one. Screens hand nothing to each other in memory,
// except the calendar date of the day note screen.
//
//   ctx.navigation().registerScreen(ScreenId::Home, [&ctx] { return MainScreen::createScene(ctx); });
//   ctx.navigation().goTo(ScreenId::Home);
#include <ctime>
#include <functional>
#include <map>

#include "toolkit/Layer.h"

namespace tk {
class Director;
}

namespace nm {

enum class ScreenId {
    PassLogin, Home, Setup, DayNote, Chart, Chat, Settings, SignUp, Backup,
    KickCounter, Contractions, Reminders,
    Placeholder
};

enum class BackAction {
    QuitGame,        // ask the host to handle leaving the application
    CloseLayer,      // the screen's closeLayer: close the open panel or leave
    LeaveToHome,     // with the screen's advert chance
    LeaveToSettings, // with the screen's advert chance
};

BackAction backActionFor(ScreenId screen);

using SceneFactory = std::function<tk::ScenePtr()>;
using DayNoteFactory = std::function<tk::ScenePtr(const std::tm& date)>;

class Navigator {
public:
    explicit Navigator(tk::Director& director) : m_director(director) {}

    void registerScreen(ScreenId id, SceneFactory factory) { m_factories[id] = std::move(factory); }
    void registerDayNote(DayNoteFactory factory) { m_dayNote = std::move(factory); }
    bool isRegistered(ScreenId id) const;

    // Builds the screen's scene now (its initialisation runs at once) and
    // asks for it to replace the running scene; false when the screen does
    // not exist.
    bool goTo(ScreenId id);
    bool goToDayNote(const std::tm& date);
    tk::ScenePtr sceneFor(ScreenId id) const;

private:
    tk::Director& m_director;
    std::map<ScreenId, SceneFactory> m_factories;
    DayNoteFactory m_dayNote;
};

}  // namespace nm
