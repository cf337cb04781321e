#include "screens/notes/ListNote.h"

#include <algorithm>
#include <cstdio>

#include "model/DayKey.h"
#include "model/Settings.h"
#include "model/TextRules.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/DateText.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/LayoutFrame.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kRowImage[] = "img/bannerBT3.png";
constexpr char kInterOff[] = "img/bt/btInter.png";
constexpr char kInterOn[] = "img/bt/btInterOn.png";
constexpr char kAddIcon[] = "img/bt/btAdds.png";

// The list hangs this far below the top of its scroll content, leaving the
// corner buttons of the slide-out menu above the banner.
constexpr float kContentDrop = 200;
// Room kept under the last row when the list must be made taller to reach it.
constexpr float kListFoot = 40;
// Row parts: icon inset from the right edge, title and value inset from the
// left, and where title and value sit on a note row.
constexpr float kIconInset = 80;
constexpr float kTextLeft = 70;
constexpr float kTitleRaise = 40;
constexpr float kValueBelowTitle = 75;
// Row texts keep the face's own proportions: stretched letters read as a
// second typeface beside the unstretched texts of the other screens.
constexpr float kTextStretch = 1.f;
constexpr float kGap = 16;  // between a text and the control beside it

// Narrows a label (keeping its horizontal stretch at most `stretch`) until
// its drawn width fits `maxWidth`.
void fitWidth(tk::Label& label, float stretch, float maxWidth) {
    float width = label.getContentSize().width * stretch;
    label.setScaleX(width > maxWidth && width > 0 ? stretch * maxWidth / width : stretch);
}

// The note date with its weekday and ranges made right by the C library; the
// hour is moved to noon for the conversion so that a summer-time change at
// midnight cannot shift the day.
std::tm normalisedDate(const std::tm& date) {
    std::tm noon = date;
    noon.tm_hour = 12;
    noon.tm_min = 0;
    noon.tm_sec = 0;
    noon.tm_isdst = -1;
    if (std::mktime(&noon) == std::time_t(-1)) return date;
    std::tm out = date;
    out.tm_mday = noon.tm_mday;
    out.tm_mon = noon.tm_mon;
    out.tm_year = noon.tm_year;
    out.tm_wday = noon.tm_wday;
    out.tm_yday = noon.tm_yday;
    return out;
}

}  // namespace

const std::array<ListNote::NoteRow, ListNote::kDialogCount>& ListNote::noteRows() {
    static const std::array<NoteRow, kDialogCount> rows{{
        {kSymptoms, "symptoms", DayField::Symptoms, false, 0, 0, nullptr, "symptoms", NoteKind::Body, nullptr},
        {kMoods, "moods", DayField::Moods, false, 0, 0, nullptr, "moods", NoteKind::Body, nullptr},
        {kTemperature, "temperrature", DayField::Temperature, true, 34, 43, "wTempRange", "temperature",
         NoteKind::Measure, "hintTemp"},
        {kWeight, "weight", DayField::Weight, true, 20, 300, "wWeightRange", "weight", NoteKind::Measure,
         "hintWeight"},
        {kMedicine, "medicine", DayField::Medicine, false, 0, 0, nullptr, "medicine", NoteKind::Medicine, nullptr},
        {kNote, "editNote", DayField::Note, false, 0, 0, nullptr, "note", NoteKind::Note, nullptr},
    }};
    return rows;
}

tk::Size ListNote::imageSize(const char* file, tk::Size fallback) const {
    auto sprite = tk::Sprite::create(ctx(), file);
    return sprite ? sprite->getContentSize() : fallback;
}

float ListNote::bannerCentreY() const {
    return m_frame.size.height - imageSize("img/banner2.png", {960, 124}).height / 2;
}

tk::Vec2 ListNote::rowReference() const {
    float bannerHeight = imageSize("img/banner2.png", {960, 124}).height;
    return {imageSize("img/bannerBT.png", {800, 130}).width / 2 + 80, bannerCentreY() - 1.5f * bannerHeight};
}

std::shared_ptr<ListNote> ListNote::create(AppContext& ctx, const std::tm& date) {
    return Screen::make<ListNote>(ctx, date);
}

tk::ScenePtr ListNote::createScene(AppContext& ctx, const std::tm& date) {
    return Screen::makeScene<ListNote>(ctx, date);
}

bool ListNote::init(const std::tm& date) {
    if (!Layer::init()) return false;
    m_date = normalisedDate(date);
    m_dayKey = dayKeyOf(m_date);
    if (!initScreen({ScreenId::DayNote, "img/bg2.jpg", true, std::nullopt})) return false;
    // The list and the dialogs lay out in the portrait frame every screen
    // uses, so that a short window shows them at the scale of the others.
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    m_root = m_frame.makeLayer();
    m_root->setName("frame");
    addChild(m_root, kZContent);
    return true;
}

void ListNote::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!m_built) addControlFirst();
}

void ListNote::addControlFirst() {
    m_built = true;
    advert(AdScreen::DayNote, AdMoment::ControlsBuilt);
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), kZMenu);
    buildScrollContent();
    for (auto& dialog : m_dialogs) dialog.open = false;
    buildRows();
    AddSymptomLayer();
    AddMoodLayer();
    AddTemperLayer();
    AddWeightLayer();
    AddMedicLayer();
    AddNoteLayer();
    getDayEvents();
    addValueLabels();
    GetNoteData();
}

void ListNote::buildScrollContent() {
    const float W = m_frame.size.width, H = m_frame.size.height;

    // The content is W × H and hangs kContentDrop below the top of a list
    // 1.5 H tall. A window too short for the seven rows (960 × 640 shows
    // only three) gets a taller list, so that scrolling reaches the last row.
    float rowHeight = imageSize(kRowImage, {800, 156}).height;
    float firstRowY = rowReference().y;
    int lastRow = settings::isAbs(store()) ? 5 : 6;
    float lastRowBottom = firstRowY - float(lastRow) * rowHeight - rowHeight / 2;
    float innerHeight = std::max(1.5f * H, kContentDrop + (H - lastRowBottom) + kListFoot);

    m_scroll = tk::ScrollView::create();
    m_scroll->setName("list");
    m_scroll->setContentSize(m_frame.size);
    m_scroll->setInnerContainerSize({W, innerHeight});
    m_scroll->setAnchorPoint({0, 0.5f});
    m_scroll->setPosition(0, H / 2);
    m_scroll->setBounceEnabled(true);
    m_scroll->setTouchEnabled(true);
    m_scroll->setScrollBarPositionFromCorner({0.5f, 1});
    m_root->addChild(m_scroll, kZContent);

    m_content = tk::Layer::create();
    m_content->setName("content");
    m_content->setContentSize(m_frame.size);
    m_content->setPosition(0, innerHeight - kContentDrop - H);
    m_scroll->addChild(m_content);
    m_scroll->jumpToTop();

    if (auto bg = makeCoverSprite(ctx(), "img/bg1.jpg", m_frame.size)) m_content->addChild(bg);

    float bannerY = bannerCentreY();
    if (auto bar = tk::Sprite::create(ctx(), "img/banner2.png")) {
        bar->setScaleX(W / bar->getContentSize().width);
        bar->setPosition(W / 2, bannerY);
        m_content->addChild(bar);
    }

    auto menu = tk::Menu::create();
    menu->setPosition(0, 0);
    float backRight = 0;
    if (auto back = MyMenuItemSprite::create(ctx(), "img/bt/btBack.png",
                                             [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
        back->setTag(kBack);
        float w = back->getContentSize().width;
        back->setPosition(w / 2 + 30, bannerY);
        backRight = w + 30;
        menu->addChild(back);
    }
    m_content->addChild(menu, 2);

    m_rows = tk::Layer::create();
    m_rows->setName("rows");
    m_rows->setContentSize(m_frame.size);
    m_rows->setPosition(0, 0);
    m_content->addChild(m_rows, 5);

    auto title = tk::Label::createWithTTF(ctx(), titleText(), theme::font::kUi, 55);
    title->setName("title");
    title->setColor(theme::kTextOnDark);
    title->setPosition(W / 2, bannerY);
    // A long date in a long language must not run under the back button.
    fitWidth(*title, 1, W - 2 * (backRight + kGap));
    m_content->addChild(title, 2);
}

void ListNote::buildRows() {
    const float W = m_frame.size.width;
    const tk::Vec2 ref = rowReference();
    bool abstinence = settings::isAbs(store());

    struct RowLook {
        int tag;
        const char* titleKey;
        const char* icon;
    };
    std::array<RowLook, 7> rows{{{kIntercourse, "intercourse", kInterOff}}};
    for (int i = 0; i < kDialogCount; ++i) rows[i + 1] = {noteRows()[i].tag, noteRows()[i].titleKey, kAddIcon};

    for (int i = 0; i < 7; ++i) {
        const RowLook& row = rows[i];
        bool hidden = abstinence && row.tag == kIntercourse;
        // In abstinence mode the note rows move up into the intercourse row's place.
        int k = abstinence ? i - 1 : i;

        auto button = tk::Button::create(ctx(), kRowImage, kRowImage, kRowImage);
        if (!button) continue;
        button->setTag(row.tag);
        button->setScaleX(W / button->getContentSize().width);
        button->setTouchEnabled(true);
        button->setSwallowTouches(false);  // a drag on a row still scrolls the list
        float y = ref.y - float(std::max(k, 0)) * button->getContentSize().height;
        button->setPosition(ref.x, y);
        button->onTouch = [this](tk::Button& b, tk::TouchPhase phase) { onCalenderTouch(b, phase); };
        button->setVisible(!hidden);
        m_rows->addChild(button);

        auto icon = tk::Sprite::create(ctx(), row.icon);
        if (icon) {
            icon->setPosition(W - kIconInset, y);
            icon->setVisible(!hidden);
            m_rows->addChild(icon);
        }
        if (row.tag == kIntercourse) {
            m_interIcon = icon;
            if (icon) icon->setName("11");
        }

        auto title = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), row.titleKey), theme::font::kUi, 40);
        title->setName(row.tag == kIntercourse ? std::string("title.intercourse")
                                                : std::string("title.") + noteRows()[i - 1].name);
        title->setColor(theme::kText);
        title->setAnchorPoint({0, 0.5f});
        title->setPosition(kTextLeft, y);
        float iconLeft = W - kIconInset - (icon ? icon->getContentSize().width / 2 : 0);
        fitWidth(*title, kTextStretch, iconLeft - kGap - kTextLeft);
        title->setVisible(!hidden);
        m_rows->addChild(title);
        m_rowTitles[i] = title;
    }
}

void ListNote::addValueLabels() {
    for (int i = 0; i < kDialogCount; ++i) {
        auto& title = m_rowTitles[i + 1];
        if (!title) continue;
        title->setPositionY(title->getPositionY() + kTitleRaise);
        auto value = tk::Label::createWithTTF(ctx(), "", theme::font::kUi, 35);
        value->setName(std::string("value.") + noteRows()[i].name);
        value->setColor(theme::kValue);
        value->setAnchorPoint({0, 0.5f});
        value->setScaleX(kTextStretch);
        value->setPosition(kTextLeft, title->getPositionY() - kValueBelowTitle);
        m_rows->addChild(value);
        m_dialogs[i].valueLabel = value;
    }
}

std::string ListNote::titleText() const { return longDateText(ctx(), m_date, settings::isVietnameseDateOrder(store())); }

void ListNote::getDayEvents() {
    auto loaded = tryLoadDay(store(), m_dayKey);
    m_readFailed = !loaded;
    if (!loaded) {
        // Shown as no notes, but said so: what she sees is not what is stored.
        m_record = {};
        ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "wReadFail"));
        return;
    }
    m_record = std::move(*loaded);
    if (m_record.isEmpty()) return;
    if (m_interIcon) m_interIcon->setTexture(m_record.hadIntercourse() ? kInterOn : kInterOff);
    for (int i = 0; i < kDialogCount; ++i)
        if (m_dialogs[i].box) m_dialogs[i].box->setText(m_record.field(noteRows()[i].field));
}

void ListNote::GetNoteData() {
    if (m_record.isEmpty()) return;
    const float W = m_frame.size.width;
    for (int i = 0; i < kDialogCount; ++i) {
        auto& label = m_dialogs[i].valueLabel;
        if (!label) continue;
        const std::string& text = m_record.field(noteRows()[i].field);
        label->setVisible(!text.empty());
        if (text.empty()) continue;
        label->setString(previewStr(text, kValueLimit));
        // 25 wide letters would still reach the row's icon.
        float iconLeft = W - kIconInset - imageSize(kAddIcon, {84, 84}).width / 2;
        fitWidth(*label, kTextStretch, iconLeft - kGap - kTextLeft);
    }
}

int ListNote::openDialogTag() const {
    for (int i = 0; i < kDialogCount; ++i)
        if (m_dialogs[i].open) return noteRows()[i].tag;
    return 0;
}

void ListNote::onCalenderTouch(tk::Button& row, tk::TouchPhase phase) {
    if (!ctx().fastCode().pressIsTap(*this, phase)) return;
    if (openDialogTag() != 0) return;
    int tag = row.getTag();
    if (tag == kIntercourse) {
        toggleIntercourse();
        return;
    }
    for (int i = 0; i < kDialogCount; ++i)
        if (noteRows()[i].tag == tag) openDialog(i);
}

bool ListNote::canWrite() {
    if (!m_readFailed) return true;
    ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "wReadFail"));
    return false;
}

void ListNote::toggleIntercourse() {
    if (!canWrite()) return;
    bool on = !m_record.hadIntercourse();
    if (!saved(writeDayChange(store(), m_dayKey, m_record, DayField::Intercourse, on ? kIntercourseYes : kIntercourseNo)))
        return;  // the icon keeps showing what is stored
    if (m_interIcon) m_interIcon->setTexture(on ? kInterOn : kInterOff);
}

void ListNote::openDialog(int index) {
    advert(AdScreen::DayNote, AdMoment::DialogOpened);
    NoteDialog& dialog = m_dialogs[index];
    // Always the stored value, with the caret at its end: a draft that was
    // closed without saving is gone.
    if (dialog.box) dialog.box->setText(m_record.field(noteRows()[index].field));
    if (dialog.layer) dialog.layer->setVisible(true);
    dialog.open = true;
    // The list is hidden whole, its scroll bar too, so nothing but the
    // dialog shows above the screen's background and no row can be reached.
    if (m_content) m_content->setVisible(false);
    if (m_scroll) m_scroll->setVisible(false);
    // The dialog's one field takes what is typed at once, as a desktop
    // dialog's does (and a phone shows its keyboard for it).
    if (dialog.box) dialog.box->beginEditing();
}

void ListNote::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kBack:
            advert(AdScreen::DayNote, AdMoment::HomeButton);
            goTo(ScreenId::Home);
            break;
        case kClose: closeLayer(); break;
        case kSave:
            if (SaveDataTf()) closeLayer();
            break;
        default: break;
    }
}

void ListNote::closeLayer() {
    GetNoteData();
    if (m_content) m_content->setVisible(true);
    if (m_scroll) m_scroll->setVisible(true);
    advert(AdScreen::DayNote, AdMoment::Closed);
    for (auto& dialog : m_dialogs) {
        if (!dialog.open) continue;
        dialog.open = false;
        if (dialog.box) dialog.box->endEditing();
        if (dialog.layer) dialog.layer->setVisible(false);
        return;
    }
    advert(AdScreen::DayNote, AdMoment::Left);
    goTo(ScreenId::Home);
}

}  // namespace nm
