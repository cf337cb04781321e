#pragma once
// ListNote: the notes of one calendar day. The user toggles intercourse and
// opens one of six input dialogs (symptoms, moods, temperature, weight,
// medicine, a free note) to change the day's texts; every change is written
// to the store at once (DayRecord.h), so leaving the screen loses nothing.
//
//   goToDayNote(date);                              // via the navigation, or
//   director.replaceScene(ListNote::createScene(ctx, date));
//
// The date is the one value a screen receives from another; it is fixed for
// the life of the screen and names the day key and the title. The screen
// keeps one working DayRecord, loaded when its controls are built and kept
// up to date by every change made here; it is never reloaded while the
// screen lives.
//
// Two states: browsing (the rows are shown, no dialog open) and editing
// (one dialog open, the rows hidden). A row tap moves from browsing to
// editing; save, close and the back key move back; the back key or the back
// button while browsing leave for the home screen.
//
// Controls are built when the screen's entry has finished (addControlFirst),
// not in init: the banner advert asked for then must follow the scene switch.
//
// Threading: UI thread only.
#include <array>
#include <ctime>
#include <memory>
#include <string>

#include "context/Screen.h"
#include "ui/LayoutFrame.h"
#include "model/DayRecord.h"
#include "model/NoteKinds.h"

namespace tk {
class Button;
class EditBox;
class Label;
class Layer;
class ScrollView;
class Sprite;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class ListNote : public Screen {
public:
    // The tags of the screen's controls. Rows report to onCalenderTouch,
    // menu items to onButtonTouch.
    enum Tag {
        kBack = 1,          // back button in the banner: home
        kIntercourse = 9,   // toggles field 0
        kSymptoms = 10,     // rows 10-15 open the dialog of fields 1-6
        kMoods = 11,
        kTemperature = 12,
        kWeight = 13,
        kMedicine = 14,
        kNote = 15,
        kClose = 17,        // dialog close item: closeLayer
        kSave = 18,         // dialog save item: SaveDataTf, then closeLayer
    };
    static constexpr int kDialogCount = 6;
    // Value labels show at most this many bytes of a field (whole characters).
    static constexpr int kValueLimit = 25;
    // Characters an edit box takes: what a field holds and the service
    // keeps (model/DayFormat.h), so the longest note always backs up.
    static constexpr int kMaxNoteLength = int(kMaxFieldCharacters);

    // The six note rows, top to bottom, with the dialog each one opens.
    struct NoteRow {
        int tag;               // the row's tag, kSymptoms … kNote
        const char* titleKey;  // row and dialog title (LocalizedString)
        DayField field;        // the record field it shows and edits
        bool numeric;          // a number within [least, most], else cleanFreeText
        double least, most;    // the plausible range of a number row
        const char* rangeKey;  // the message that shows the range
        const char* name;      // names its nodes: "dialog.<name>", "box.<name>",
                               // "value.<name>", "title.<name>" (tests, dumps),
                               // and its dialog's badge, "img/dlg/<name>.png"
        NoteKind kind;         // the dialog's accent colour (Theme.h kKind...)
        const char* hintKey;   // a number box's unit and example, or null
    };
    static const std::array<NoteRow, kDialogCount>& noteRows();

    // Null when the screen cannot be built.
    static std::shared_ptr<ListNote> create(AppContext& ctx, const std::tm& date);
    static tk::ScenePtr createScene(AppContext& ctx, const std::tm& date);
    bool init(const std::tm& date);
    const char* className() const override { return "ListNote"; }
    tk::ScenePtr sceneAgain() const override { return createScene(ctx(), m_date); }

    void onEnterTransitionDidFinish() override;

    // Builds the rows, the title and the six dialogs, then shows the day's
    // record. Runs once.
    void addControlFirst();
    // Loads the working record; shows field 0 in the intercourse icon and
    // fields 1-6 in the dialogs' edit boxes.
    void getDayEvents();
    // Shows fields 1-6 in the value labels, shortened; an empty field hides
    // its label.
    void GetNoteData();
    // Rows: a tap (a press shorter than FastCode::kTapLimit that was not
    // taken over by a scroll) toggles intercourse or opens a dialog.
    void onCalenderTouch(tk::Button& row, tk::TouchPhase phase);
    // Back button, dialog save and close items; each press plays the touch
    // sound first.
    void onButtonTouch(int tag);
    // Closes the open dialog (its draft is dropped: the next opening shows
    // the stored value) or, with none open, leaves for the home screen. The
    // back key calls it too.
    void closeLayer() override;
    // Stores the open dialog's text, filtered, into its field of the
    // working record and the store; true when nothing is left to do. A
    // number outside its row's range, or a day whose notes could not be
    // read, is refused with a message and stores nothing (false: the dialog
    // stays open with the text as typed).
    bool SaveDataTf();

    const std::tm& noteDate() const { return m_date; }
    const std::string& dayKey() const { return m_dayKey; }
    const DayRecord& workingRecord() const { return m_record; }
    // The row tag of the open dialog, or 0 when browsing.
    int openDialogTag() const;

private:
    // One input dialog: the row that opens it, the field it edits and how
    // its text is filtered before it is stored.
    struct NoteDialog {
        std::shared_ptr<tk::Layer> layer;
        std::shared_ptr<tk::EditBox> box;
        std::shared_ptr<tk::Label> valueLabel;  // on the row, not the dialog
        bool open = false;
    };

    // The six dialog builders, in the order the screen builds them
    // (NoteDialogs.cpp).
    void AddSymptomLayer();
    void AddMoodLayer();
    void AddTemperLayer();
    void AddWeightLayer();
    void AddMedicLayer();
    void AddNoteLayer();
    void addDialogLayer(int index);
    void fitDialogToScreen(tk::Layer& dialog, float top, float bottom);
    void openDialog(int index);

    // Drawing order on the screen: the list, the dialogs, the slide-out menu.
    enum ZOrder { kZContent = 0, kZDialogs = 1, kZMenu = 10 };

    // The size an image gives the layout, or `fallback` while it is missing.
    tk::Size imageSize(const char* file, tk::Size fallback) const;
    // In the content layer: the banner's centre line, and the centre of the
    // first row (the rows below it stand one row height apart).
    float bannerCentreY() const;
    tk::Vec2 rowReference() const;
    void buildScrollContent();
    void buildRows();
    void addValueLabels();
    std::string titleText() const;
    void toggleIntercourse();
    // False, after telling the user, when the day's notes could not be read:
    // a write made then would put a part of the record over the whole one.
    bool canWrite();

    std::tm m_date{};
    LayoutFrame m_frame;               // where the list and the dialogs are laid out
    std::shared_ptr<tk::Layer> m_root;  // the frame's layer, holding them
    std::string m_dayKey;
    DayRecord m_record;
    bool m_readFailed = false;  // the day's notes could not be read
    bool m_built = false;

    std::shared_ptr<tk::ScrollView> m_scroll;
    std::shared_ptr<tk::Layer> m_content;
    std::shared_ptr<tk::Layer> m_rows;
    std::shared_ptr<tk::Sprite> m_interIcon;
    std::array<std::shared_ptr<tk::Label>, 7> m_rowTitles;  // by row, intercourse first
    std::array<NoteDialog, kDialogCount> m_dialogs;
};

}  // namespace nm
