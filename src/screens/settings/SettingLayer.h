#pragma once
// SettingLayer: the settings screen. A scrolling list of eleven rows under a
// title bar and a section header; each row opens one of seven panels (week
// start, abstinence, passcode, language, data deletion, text size, theme), goes to the backup
// screen, opens the app's store page, shares the app's link or writes the
// notes for the midwife (MidwifeExport.h) into the export folder. The panels
// write what the user chooses to the store at once (Settings.h,
// Passcode.h); nothing of the screen outlives it.
//
//   ctx.navigation().goTo(ScreenId::Settings);   // from the slide-out menu
//
// Two states: the list shown (no panel open) and one panel shown (the list
// hidden). A row tap opens its panel; the panel's back item, its close item
// and the back key close it (closeLayer); with the list shown the back key
// and the back button leave for home. A language, text size or theme press
// rebuilds the screen at once in the new language, size or palette; a deletion goes home, which hands over to
// the first-run setup.
//
// Controls are built when the screen's entry has finished (addControlFirst);
// the panels are built hidden with them and show the stored state when they
// open.
//
// Threading: UI thread only.
#include <array>
#include <memory>

#include "context/Screen.h"
#include "screens/settings/SettingsPanel.h"
#include "ui/LayoutFrame.h"

namespace tk {
class Button;
class EditBox;
class Layer;
class ScrollView;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class SettingLayer : public ScreenOf<SettingLayer, "SettingLayer"> {
public:
    // Rows and choice buttons report to onCalenderTouch, menu items to
    // onButtonTouch.
    enum Tag {
        kBack = 1,            // title bar: home
        kWeekStartRow = 11,   // rows 11-15 open their panels
        kAbstinenceRow = 12,
        kPasscodeRow = 13,
        kLanguageRow = 14,
        kDeleteRow = 15,
        kRateRow = 16,        // the store page (setting StoreUrl)
        kShareRow = 17,       // the host's share of the app link
        kBackupRow = 18,      // the backup screen, once it exists
        kClose = 19,          // panel back items and close items: closeLayer
        kConfirm = 20,        // passcode save, deletion OK
        kMonday = 32,
        kSunday = 33,
        kDisable = 34,
        kEnable = 35,
        kVietnamese = 36,
        kEnglish = 37,
        kExportRow = 21,      // the notes for the midwife, into the export folder
        kTextSizeRow = 22,    // opens the text size panel
        kTextNormal = 38,
        kTextLarge = 39,
        kTextLargest = 40,
        kThemeRow = 23,       // opens the theme panel
        kThemeSystem = 41,
        kThemeLight = 42,
        kThemeDark = 43,
    };
    // The panels, in the order closeLayer looks at them.
    enum class Panel { WeekStart, Abstinence, Passcode, Language, Delete, TextSize, Theme };
    static constexpr int kPanelCount = 7;
    static constexpr int kRowCount = 11;
    // Characters the passcode box takes.
    static constexpr int kPasscodeLength = 6;

    bool init() override;

    // The list, then the seven panels, hidden. Runs once.
    void addControlFirst() override;
    // Rows and choice buttons: a tap (a press shorter than
    // FastCode::kTapLimit that no scroll took over) acts on the control's
    // tag; anything else does nothing.
    void onCalenderTouch(tk::Button& control, tk::TouchPhase phase);
    // Back button, panel back items, confirm and close; each press plays
    // the touch sound first.
    void onButtonTouch(int tag);
    // Closes the open panel, storing nothing, or, with none open, leaves for
    // home. The back key calls it too.
    void closeLayer() override;

    // The open panel's place in Panel order, or -1 while the list is shown.
    int openPanelIndex() const;

private:
    // The panel builders (SettingPanels.cpp), in the order addControlFirst
    // calls them.
    void AddWeekDLA();
    void AddAbsLA();
    void AddPassLA();
    void AddLangLA();
    void AddDeleteLA();
    void AddTextSizeLA();
    void AddThemeLA();
    std::shared_ptr<SettingsPanel> makePanel(Panel which, const char* name, const char* titleKey);
    // A panel of one two-state choice that shows the stored state (week
    // start, abstinence, language): its description is left out when
    // `descriptionKey` is null.
    struct ChoicePanel {
        Panel which;
        const char* name;
        const char* titleKey;
        const char* descriptionKey;
        float descriptionSize;
        SettingsPanel::Choice first, second;
        float firstStep;
    };
    void addChoicePanel(const ChoicePanel& look);
    // Shows the panel with the state the store holds now.
    void openPanel(Panel which);
    void showStoredState(Panel which);
    // Presses inside the panels.
    void onChoicePress(int tag);
    // Writes the CSV and the PDF report into the context's export folder and
    // says where they went.
    void exportForMidwife();
    // False when the panel is to stay open (the two passcodes differ).
    bool confirm();

    // Drawing order on the screen: the list, the panels, the slide-out menu.
    enum ZOrder { kZList = 0, kZPanels = 1, kZMenu = 5 };

    void buildList();
    void buildTitleBar(tk::Layer& content, float barY);
    void addRow(tk::Layer& content, int tag, const char* titleKey, const char* descriptionKey, float y);
    SettingsPanel* panel(Panel which) const { return m_panels[static_cast<int>(which)].get(); }

    LayoutFrame m_frame;               // where the list and the panels are laid out
    std::shared_ptr<tk::Layer> m_root;  // the frame's layer, holding them
    std::shared_ptr<tk::ScrollView> m_scroll;
    std::shared_ptr<tk::Layer> m_content;
    std::array<std::shared_ptr<SettingsPanel>, kPanelCount> m_panels;
    std::shared_ptr<tk::EditBox> m_passBox, m_passAgainBox;
};

}  // namespace nm
