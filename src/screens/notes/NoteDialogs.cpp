// The six input dialogs of the day note screen and how their text is saved.
// They are one family: the same panel with a title, one large edit box and
// save and close items, differing in the row that opens them and the record
// field they edit (ListNote::noteRows), and told apart at a glance by a badge
// beside the title and the title's colour, those of the kind of note they
// hold (the calendar's dots). A number box says its unit and an example.
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "model/DayFormat.h"
#include "screens/notes/ListNote.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {


// A dialog hangs this far below its laid-out place.
constexpr float kDialogDrop = 200;
// The band at the top that the slide-out menu's corner buttons take (they
// hang 50 below the top and are 66 tall), and the margin kept at the bottom.
constexpr float kCornerBand = 126;
constexpr float kBottomEdge = 16;
constexpr float kGap = 12;  // kept between the title, the box and the items
constexpr float kTitleLeft = 30;
constexpr float kBadgeSize = 82;  // the badge's drawn diameter, about the title's height
constexpr float kHintSize = 40;

tk::Color3B kindColour(NoteKind kind) {
    switch (kind) {
    case NoteKind::Intercourse: return theme::kKindIntercourse;
    case NoteKind::Body: return theme::kKindBody;
    case NoteKind::Measure: return theme::kKindMeasure;
    case NoteKind::Medicine: return theme::kKindMedicine;
    case NoteKind::Note: return theme::kKindNote;
    }
    return theme::kText;
}

// A temperature or weight as the box holds it: a number, the decimals after
// '.' or ',' (as many users, Vietnamese among them, write them), optionally
// followed by the row's unit. An empty box clears the field. Anything else,
// or a number outside the row's range, is nothing.
std::optional<std::string> numberAsTyped(std::string_view typed, const ListNote::NoteRow& row) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!typed.empty() && isBlank(typed.back())) typed.remove_suffix(1);
    std::string lower;
    for (char c : typed) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    static constexpr std::string_view kWeightUnits[] = {"kg"};
    static constexpr std::string_view kTemperatureUnits[] = {"\xC2\xB0" "c", "\xE2\x84\x83", "c"};
    std::span<const std::string_view> units(kTemperatureUnits);
    if (row.field == DayField::Weight) units = kWeightUnits;
    for (std::string_view unit : units) {
        if (lower.size() >= unit.size() && lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0) {
            typed.remove_suffix(unit.size());
            break;
        }
    }
    while (!typed.empty() && isBlank(typed.front())) typed.remove_prefix(1);
    if (typed.empty()) return std::string();
    auto value = readTypedNumber(typed, row.least, row.most);
    if (!value) return std::nullopt;
    return numberFieldText(*value);
}

}  // namespace

void ListNote::AddSymptomLayer() { addDialogLayer(0); }
void ListNote::AddMoodLayer() { addDialogLayer(1); }
void ListNote::AddTemperLayer() { addDialogLayer(2); }
void ListNote::AddWeightLayer() { addDialogLayer(3); }
void ListNote::AddMedicLayer() { addDialogLayer(4); }
void ListNote::AddNoteLayer() { addDialogLayer(5); }

void ListNote::addDialogLayer(int index) {
    const NoteRow& row = noteRows()[index];
    NoteDialog& dialog = m_dialogs[index];
    const float W = m_frame.size.width, H = m_frame.size.height;

    auto layer = tk::Layer::create();
    layer->setName(std::string("dialog.") + row.name);
    layer->setContentSize(m_frame.size);
    layer->setPosition(0, -kDialogDrop);
    layer->setVisible(false);
    m_root->addChild(layer, kZDialogs);
    dialog.layer = layer;

    auto title = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), row.titleKey), theme::font::kUi, 65);
    title->setAnchorPoint({0, 0.5f});
    title->setColor(kindColour(row.kind));
    title->setName("dialogTitle");
    layer->addChild(title);
    float titleY = 0.9f * H, titleHeight = title->getContentSize().height;
    float titleLeft = kTitleLeft;
    if (auto badge = tk::Sprite::create(ctx(), std::string("img/dlg/") + row.name + ".png")) {
        badge->setScale(kBadgeSize / std::max(1.f, badge->getContentSize().width));
        badge->setPosition(kTitleLeft + kBadgeSize / 2, titleY);
        badge->setName("badge");
        layer->addChild(badge);
        titleLeft += kBadgeSize + 16;
    }
    title->setPosition(titleLeft, titleY);
    // Never past the right edge.
    float titleWidth = title->getContentSize().width, room = W - kTitleLeft - titleLeft;
    title->setScaleX(titleWidth > room && titleWidth > 0 ? room / titleWidth : 1.f);

    // A number box's unit and example, on its own line over the box, kept
    // while the box holds a value (a hint inside it would go with the first
    // digit).
    float underTitle = titleY - titleHeight / 2;
    if (row.hintKey) {
        auto hint = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), row.hintKey), theme::font::kUi, kHintSize);
        hint->setAnchorPoint({0, 0.5f});
        hint->setColor(theme::kQuiet);
        hint->setName("hint");
        float hintHeight = hint->getContentSize().height;
        hint->setPosition(kTitleLeft, underTitle - kGap - hintHeight / 2);
        layer->addChild(hint);
        underTitle -= kGap + hintHeight;
    }

    // The box hangs 2.5 title heights below the title, but on a tall screen
    // a box of 0.2 H would reach up into the title (or the hint) from there:
    // it then sits just under them instead.
    float boxHeight = 0.2f * H;
    float boxTop = std::min(titleY - 2.5f * titleHeight + boxHeight / 2, underTitle - kGap);
    float boxY = boxTop - boxHeight / 2;
    auto box = tk::EditBox::create(ctx(), {W, boxHeight}, "img/textBG.png");
    box->setName(std::string("box.") + row.name);
    box->setFont(theme::font::kUi, 40);
    box->setPosition(W / 2, boxY);
    // Any text may be typed (letters in a number box are filtered on save).
    box->setInputMode(tk::InputMode::Any);
    box->setFontColor(theme::kText);
    box->setMaxLength(kMaxNoteLength);
    layer->addChild(box);
    // Enter saves, as the save item does (the box takes no line breaks).
    box->onReturn = [this](tk::EditBox&) { onButtonTouch(kSave); };
    dialog.box = box;

    auto menu = tk::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    layer->addChild(menu);

    // The items stand 5.5 title heights below the title, or lower when the
    // box reaches down to there.
    float itemHeight = captionedButtonHeight(ctx());
    float itemsY = std::min(titleY - 5.5f * titleHeight, boxY - boxHeight / 2 - kGap - itemHeight / 2);
    auto report = [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); };
    addCaptionedButton(ctx(), *menu, *layer, {kSave, LocalizedString(ctx(), "save"), {0.75f * W, itemsY}, 0.5f * W}, report);
    addCaptionedButton(ctx(), *menu, *layer, {kClose, LocalizedString(ctx(), "close"), {0.25f * W, itemsY}, 0.5f * W, nullptr, ButtonRole::Secondary},
                       report);

    fitDialogToScreen(*layer, titleY + titleHeight / 2, itemsY - itemHeight / 2);
}

// On a tall screen the dialog hangs kDialogDrop below its place with room to
// spare. A short window (960 × 640) has no room for that: the items would
// fall off the bottom and the title would run under the corner buttons. There
// the whole dialog is scaled down as far as needed and centred in the band
// between the corner buttons and the bottom edge.
void ListNote::fitDialogToScreen(tk::Layer& dialog, float top, float bottom) {
    const float W = m_frame.size.width, H = m_frame.size.height;
    float highest = H - kCornerBand, lowest = kBottomEdge;
    if (top - kDialogDrop <= highest && bottom - kDialogDrop >= lowest) return;
    float scale = std::min(1.f, (highest - lowest) / std::max(1.f, top - bottom));
    dialog.setScale(scale);
    dialog.setPosition(W * (1 - scale) / 2, (highest + lowest) / 2 - scale * (top + bottom) / 2);
}

bool ListNote::SaveDataTf() {
    for (int i = 0; i < kDialogCount; ++i) {
        if (!m_dialogs[i].open || !m_dialogs[i].box) continue;
        if (!canWrite()) return false;
        const NoteRow& row = noteRows()[i];
        const std::string& typed = m_dialogs[i].box->getText();
        std::string value;
        if (row.numeric) {
            auto number = numberAsTyped(typed, row);
            if (!number) {
                ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), row.rangeKey));
                return false;
            }
            value = std::move(*number);
        } else {
            value = cleanFreeText(typed);
        }
        saved(writeDayChange(store(), m_dayKey, m_record, row.field, value));
        return true;
    }
    return true;
}

}  // namespace nm
