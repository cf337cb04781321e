// The five panels of the settings screen: what each one holds, the state it
// shows when it opens and what its presses store. Three offer a two-state
// choice that is stored the moment it is pressed (week start, abstinence,
// language); two act through a confirm item (passcode, data deletion).
#include <algorithm>

#include "model/Passcode.h"
#include "model/Settings.h"
#include "screens/settings/MidwifeExport.h"
#include "screens/settings/SettingLayer.h"
#include "screens/settings/SettingsPanel.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// The names the choice buttons are found by: the week-start and abstinence
// pairs are named "2" (first) and "1" (second), the language buttons after
// the file each one selects.
constexpr char kFirstName[] = "2";
constexpr char kSecondName[] = "1";
// The text size buttons are named after the size each one chooses.
constexpr char kTextNormalName[] = "normal";
constexpr char kTextLargeName[] = "large";
constexpr char kTextLargestName[] = "largest";

const char* textSizeName(settings::TextSize size) {
    switch (size) {
        case settings::TextSize::Normal: return kTextNormalName;
        case settings::TextSize::Large: return kTextLargeName;
        case settings::TextSize::Largest: return kTextLargestName;
    }
    return kTextNormalName;
}

// The passcode box stands this far below the description, in visible
// heights, and is 0.8 × 0.1 of the visible size, but never lower than
// kMinBoxHeight: in a short window a tenth of the height would not hold
// the digits.
constexpr float kBoxDrop = 0.18f;
constexpr float kMinBoxHeight = 90;
constexpr float kGap = 16;

}  // namespace

std::shared_ptr<SettingsPanel> SettingLayer::makePanel(Panel which, const char* name, const char* titleKey) {
    SettingsPanel::Handlers handlers{
        [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); },
        [this](tk::Button& button, tk::TouchPhase phase) { onCalenderTouch(button, phase); },
    };
    auto p = SettingsPanel::create(ctx(), m_frame.size, name, titleKey, kClose, std::move(handlers));
    if (!p) return nullptr;
    m_root->addChild(p, kZPanels);
    m_panels[static_cast<int>(which)] = p;
    return p;
}

void SettingLayer::addChoicePanel(const ChoicePanel& look) {
    auto p = makePanel(look.which, look.name, look.titleKey);
    if (!p) return;
    if (look.descriptionKey) p->addDescription(look.descriptionKey, look.descriptionSize);
    p->addChoice(look.first, look.second, look.firstStep);
    p->fitToScreen();
    showStoredState(look.which);
}

void SettingLayer::AddWeekDLA() {
    addChoicePanel({Panel::WeekStart, "panel.week", "firstDOW", "firstDOWN", 50, {kMonday, kFirstName, "Monday"},
                    {kSunday, kSecondName, "Sunday"}, 2});
}

void SettingLayer::AddAbsLA() {
    addChoicePanel({Panel::Abstinence, "panel.abstinence", "abstine", "abstineNNN", 45,
                    {kEnable, kFirstName, "enable"}, {kDisable, kSecondName, "disable"}, 2.5f});
}

void SettingLayer::AddPassLA() {
    auto p = makePanel(Panel::Passcode, "panel.passcode", "pW");
    if (!p) return;
    const float W = m_frame.size.width, H = m_frame.size.height;
    p->addDescription("passNN", 45);

    float boxHeight = std::max(0.1f * H, kMinBoxHeight);
    // Below the description's centre line by kBoxDrop, or lower when the
    // description's last line reaches down to there.
    float boxY = std::min(p->descriptionY() - kBoxDrop * H, p->descriptionBottom() - kGap - boxHeight / 2);
    // The passcode is asked for twice, the second box under the first, so
    // that a slip of the finger does not lock her out.
    auto makeBox = [&](const char* name, const char* hintKey, float y) {
        auto box = tk::EditBox::create(ctx(), {0.8f * W, boxHeight}, "img/textBG.png");
        box->setName(name);
        box->setFont(theme::font::kUi, 40);
        box->setFontColor(theme::kText);
        box->setPlaceHolder(LocalizedString(ctx(), hintKey));
        box->setInputMode(tk::InputMode::Numeric);
        box->setInputFlag(tk::InputFlag::Password);
        box->setMaxLength(kPasscodeLength);
        box->setPosition(W / 2, y);
        p->addChild(box, 3);
        p->extendContentTo(*box);
        return box;
    };
    m_passBox = makeBox("passcode", "passFirst", boxY);
    m_passAgainBox = makeBox("passcodeAgain", "passAgain", boxY - boxHeight - kGap);
    tk::EditBox::linkFields({m_passBox, m_passAgainBox});
    m_passBox->onReturn = [this](tk::EditBox&) { m_passAgainBox->beginEditing(); };
    m_passAgainBox->onReturn = [this](tk::EditBox&) { onButtonTouch(kConfirm); };

    p->addFooter(kConfirm, "save", kClose);
    p->fitToScreen();
}

void SettingLayer::AddLangLA() {
    addChoicePanel({Panel::Language, "panel.language", "changeLang", nullptr, 0,
                    {kEnglish, kLanguageEnglish, "en"}, {kVietnamese, kLanguageVietnamese, "vn"}, 2.5f});
}

void SettingLayer::AddDeleteLA() {
    auto p = makePanel(Panel::Delete, "panel.delete", "deleteN");
    if (!p) return;
    p->addDescription("deleteNN", 55);
    p->addFooter(kConfirm, "Ok", kClose);
    p->fitToScreen();
}

void SettingLayer::AddTextSizeLA() {
    auto p = makePanel(Panel::TextSize, "panel.textSize", "textSize");
    if (!p) return;
    p->addDescription("textSizeNN", 45);
    p->addChoices({{kTextNormal, kTextNormalName, "textNormal"},
                   {kTextLarge, kTextLargeName, "textLarge"},
                   {kTextLargest, kTextLargestName, "textLargest"}},
                  2);
    p->fitToScreen();
    showStoredState(Panel::TextSize);
}

void SettingLayer::showStoredState(Panel which) {
    SettingsPanel* p = panel(which);
    if (!p) return;
    switch (which) {
        case Panel::WeekStart: p->choose(settings::isMonFirst(store()) ? kFirstName : kSecondName); break;
        case Panel::Abstinence: p->choose(settings::isAbs(store()) ? kFirstName : kSecondName); break;
        case Panel::Language: p->choose(settings::language(store())); break;
        case Panel::Passcode:
            // The stored passcode is never shown, nor what was typed before.
            if (m_passBox) m_passBox->setText("");
            if (m_passAgainBox) m_passAgainBox->setText("");
            break;
        case Panel::Delete: break;
        case Panel::TextSize: p->choose(textSizeName(settings::textSize(store()))); break;
    }
}

void SettingLayer::onChoicePress(int tag) {
    Panel which;
    Status written;
    switch (tag) {
        case kMonday:
        case kSunday:
            which = Panel::WeekStart;
            written = settings::setMonFirst(store(), tag == kMonday);
            break;
        case kEnable:
        case kDisable:
            which = Panel::Abstinence;
            written = settings::setAbs(store(), tag == kEnable);
            break;
        case kEnglish:
        case kVietnamese:
            which = Panel::Language;
            written = settings::setLanguage(store(), tag == kEnglish ? kLanguageEnglish : kLanguageVietnamese);
            break;
        case kTextNormal:
        case kTextLarge:
        case kTextLargest:
            which = Panel::TextSize;
            written = settings::setTextSize(store(), tag == kTextNormal  ? settings::TextSize::Normal
                                                     : tag == kTextLarge ? settings::TextSize::Large
                                                                         : settings::TextSize::Largest);
            break;
        default: return;
    }
    // A choice that could not be stored leaves the buttons showing what is.
    if (!saved(written)) return;
    showStoredState(which);
    // Every text of the screen comes from the language file just chosen:
    // the screen is built again, at once, without a transition.
    // So is every label at a new text size: the list shows it at once.
    if (which == Panel::Language || which == Panel::TextSize) goTo(ScreenId::Settings);
}

bool SettingLayer::confirm() {
    if (panel(Panel::Passcode) && panel(Panel::Passcode)->isOpen()) {
        const std::string first = m_passBox ? m_passBox->getText() : std::string();
        const std::string again = m_passAgainBox ? m_passAgainBox->getText() : std::string();
        if (first != again) {
            // Nothing is stored; the panel stays with the first box kept and
            // the second emptied for another try.
            ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "passMismatch"));
            if (m_passAgainBox) {
                m_passAgainBox->setText("");
                m_passAgainBox->beginEditing();
            }
            return false;
        }
        // Both boxes empty turn the lock off.
        saved(SetPasscode(store(), first));
        return true;
    }
    if (panel(Panel::Delete) && panel(Panel::Delete)->isOpen()) {
        // Home, with no pregnancy start left, hands over to the first-run
        // setup. A deletion that failed has removed nothing: the list stays.
        if (saved(settings::deleteAllData(store()))) {
            // The files exported for the midwife hold every note too.
            if (!removeExportsIn(ctx().exportFolder()))
                ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "exportsNotRemoved"));
            goTo(ScreenId::Home);
        }
    }
    return true;
}

}  // namespace nm
