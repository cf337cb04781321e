#include "screens/settings/SettingLayer.h"

#include <algorithm>
#include <filesystem>

#include "model/Settings.h"
#include "screens/settings/MidwifeExport.h"
#include "screens/settings/SettingsPanel.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "toolkit/Url.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/LayoutFrame.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBarImage[] = "img/banner2.png";
constexpr char kRowImage[] = "img/bannerBT2.png";
constexpr char kHeaderImage[] = "img/bannerBT.png";

struct RowLook {
    int tag;
    const char* titleKey;
    const char* descriptionKey;
};
// Top to bottom.
constexpr RowLook kRows[SettingLayer::kRowCount] = {
    {SettingLayer::kWeekStartRow, "firstDOW", "firstDOWN"},
    {SettingLayer::kAbstinenceRow, "abstine", "abstineN"},
    {SettingLayer::kBackupRow, "backup", "backupN"},
    {SettingLayer::kPasscodeRow, "pass", "passN"},
    {SettingLayer::kLanguageRow, "changeLang", "changeLangN"},
    {SettingLayer::kDeleteRow, "deleteRs", "deleteRsN"},
    {SettingLayer::kRateRow, "rate", "rateN"},
    {SettingLayer::kShareRow, "share", "shareN"},
    {SettingLayer::kExportRow, "exportRow", "exportRowN"},
    {SettingLayer::kTextSizeRow, "textSize", "textSizeN"},
};

// The list's content hangs this far below the top of the screen when it is
// scrolled to the top, leaving the corner buttons of the slide-out menu
// above the title bar (the panels hang as far, so that both title bars
// stand in one place).
constexpr float kContentDrop = SettingsPanel::kDrop;
// The scroll content is this much taller than the view; a list that needs
// more gets it, with this room kept under the last row.
constexpr float kExtraScroll = 700;
constexpr float kListFoot = 40;
// The header and the rows stand this many bar heights apart.
constexpr float kRowPitch = 1.05f;
constexpr float kTitleScale = 1.2f;
constexpr float kTextLeft = 80;
constexpr float kRightMargin = 48;  // the row card's edge and a margin
constexpr float kGap = 16;
// Where a row's title and description sit, in row heights from its centre.
constexpr float kTitleRaise = 0.15f;
constexpr float kDescriptionDrop = 0.25f;
constexpr float kRowPadding = 8;  // kept free at a row's top and bottom edges

float imageHeight(AppContext& ctx, const char* file, float fallback) {
    auto sprite = tk::Sprite::create(ctx, file);
    return sprite ? sprite->getContentSize().height : fallback;
}

std::shared_ptr<tk::Label> textLabel(AppContext& ctx, const char* key, float size, tk::Color3B colour) {
    auto label = tk::Label::createWithTTF(ctx, LocalizedString(ctx, key), theme::font::kUi, size);
    label->setColor(colour);
    return label;
}

// A row's title above its description, both left-aligned at kTextLeft and
// at most `textWidth` wide. A description too long for one line wraps; the
// two then stand together in the middle of the row, made smaller only if
// they would not fit its height.
void placeRowTexts(tk::Label& title, tk::Label& description, float rowY, float rowHeight, float textWidth) {
    // At their usual places the two must stay apart; a larger text size
    // makes them meet, and they are then stacked as a wrapped pair is.
    float titleBottom = rowY + kTitleRaise * rowHeight - title.getContentSize().height / 2;
    float descriptionTop = rowY - kDescriptionDrop * rowHeight + description.getContentSize().height / 2;
    if (description.lineCount() <= 1 && titleBottom >= descriptionTop) {
        title.setPosition(kTextLeft, rowY + kTitleRaise * rowHeight);
        description.setPosition(kTextLeft, rowY - kDescriptionDrop * rowHeight);
        return;
    }
    float titleHeight = title.getContentSize().height;
    float room = rowHeight - 2 * kRowPadding;
    float scale = std::min(1.f, room / (titleHeight + description.getContentSize().height));
    title.setScaleX(title.getScaleX() * scale);  // keeps a long title's narrowing
    title.setScaleY(scale);
    description.setScale(scale);
    // Drawn smaller, the description may use the whole width again.
    description.setMaxLineWidth(textWidth / scale);
    float textHeight = description.getContentSize().height;
    float top = rowY + scale * (titleHeight + textHeight) / 2;
    title.setPosition(kTextLeft, top - scale * titleHeight / 2);
    description.setPosition(kTextLeft, top - scale * (titleHeight + textHeight / 2));
}

}  // namespace

bool SettingLayer::init() {
    if (!Layer::init()) return false;
    if (!initScreen({ScreenId::Settings, "img/bg2.jpg", true, AdScreen::Settings})) return false;
    // The list and the panels lay out in the portrait frame every screen
    // uses, so that a short window shows them at the scale of the others.
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    m_root = m_frame.makeLayer();
    m_root->setName("frame");
    addChild(m_root, kZList);
    return true;
}

void SettingLayer::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!m_built) addControlFirst();
}

void SettingLayer::addControlFirst() {
    m_built = true;
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), kZMenu);
    buildList();
    AddWeekDLA();
    AddAbsLA();
    AddPassLA();
    AddLangLA();
    AddDeleteLA();
    AddTextSizeLA();
    for (auto& p : m_panels)
        if (p) p->setOpen(false);
}

void SettingLayer::buildList() {
    const float W = m_frame.size.width, H = m_frame.size.height;
    const float barHeight = imageHeight(ctx(), kBarImage, 124);
    const float rowHeight = imageHeight(ctx(), kRowImage, 130);
    const float pitch = kRowPitch * barHeight;
    const float barY = H - 0.7f * barHeight;  // in the content layer

    // The list scrolls in the area below the corner buttons of the slide-out
    // menu, so that no row ever passes under them. Its content is W × H,
    // hung so that the title bar stands kContentDrop + 0.7 bar heights below
    // the top of the screen; the rows run on below it. A window too short
    // for the eight rows (960 × 640) gets taller scroll content, so that the
    // last row can be scrolled into view.
    const float viewHeight = H - SettingsPanel::kCornerBand;
    const float hang = kContentDrop - SettingsPanel::kCornerBand;  // content top below the view's top
    float lastRowBottom = barY - float(kRowCount + 2) * pitch - rowHeight / 2;
    float innerHeight = std::max(viewHeight + kExtraScroll, hang + (H - lastRowBottom) + kListFoot);

    m_scroll = tk::ScrollView::create();
    m_scroll->setName("list");
    m_scroll->setContentSize({W, viewHeight});
    m_scroll->setInnerContainerSize({W, innerHeight});
    m_scroll->setAnchorPoint({0, 0.5f});
    m_scroll->setPosition(0, viewHeight / 2);
    m_scroll->setBounceEnabled(true);
    m_scroll->setTouchEnabled(true);
    m_scroll->setScrollBarPositionFromCorner({0.5f, 1});
    m_root->addChild(m_scroll, kZList);

    // The list has no ground of its own: it lies on the screen's background,
    // as the panels do, so that no edge of a second picture shows where the
    // list is cut off under the corner buttons.
    m_content = tk::Layer::create();
    m_content->setName("content");
    m_content->setContentSize(m_frame.size);
    m_content->setPosition(0, innerHeight - hang - H);
    m_scroll->addChild(m_content);
    m_scroll->jumpToTop();

    buildTitleBar(*m_content, barY);

    float headerY = barY - 2 * pitch;
    if (auto strip = tk::Sprite::create(ctx(), kHeaderImage)) {
        strip->setName("headerStrip");
        strip->setScaleX(W / strip->getContentSize().width);
        strip->setPosition(W / 2, headerY);
        m_content->addChild(strip, 1);
    }
    auto header = textLabel(ctx(), "genneSt", 65, theme::kTextOnDark);
    header->setName("header");
    header->setPosition(W / 2, headerY);
    SettingsPanel::fitWidth(*header, 1, W - 2 * kTextLeft);
    m_content->addChild(header, 2);

    for (int n = 1; n <= kRowCount; ++n) {
        const RowLook& row = kRows[n - 1];
        addRow(*m_content, row.tag, row.titleKey, row.descriptionKey, barY - float(n + 2) * pitch);
    }
}

void SettingLayer::buildTitleBar(tk::Layer& content, float barY) {
    const float W = m_frame.size.width;
    if (auto bar = tk::Sprite::create(ctx(), kBarImage)) {
        bar->setName("bar");
        bar->setScaleX(W / bar->getContentSize().width);
        bar->setPosition(W / 2, barY);
        content.addChild(bar, 1);
    }
    auto menu = tk::Menu::create();
    menu->setPosition(0, 0);
    float backRight =
        addBackItem(ctx(), *menu, kBack, barY, [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); });
    content.addChild(menu, 3);

    auto title = textLabel(ctx(), "setting", 65, theme::kTextOnDark);
    title->setName("title");
    title->setScaleY(kTitleScale);
    title->setPosition(W / 2, barY);
    SettingsPanel::fitWidth(*title, kTitleScale, W - 2 * (backRight + kGap));
    // A larger text size may make the title taller than its bar.
    const float barHeight = imageHeight(ctx(), kBarImage, 124) - 2 * kRowPadding;
    if (float h = title->getContentSize().height * kTitleScale; h > barHeight) {
        title->setScaleX(title->getScaleX() * barHeight / h);
        title->setScaleY(kTitleScale * barHeight / h);
    }
    content.addChild(title, 2);
}

void SettingLayer::addRow(tk::Layer& content, int tag, const char* titleKey, const char* descriptionKey, float y) {
    const float W = m_frame.size.width;
    auto button = tk::Button::create(ctx(), kRowImage, kRowImage, kRowImage);
    float rowHeight = 130;
    if (button) {
        button->setTag(tag);
        button->setName(std::string("row.") + titleKey);
        float w = button->getContentSize().width;
        rowHeight = button->getContentSize().height;
        button->setPosition(w / 2 + kTextLeft, y);
        button->setScaleX(W / w);
        button->setTouchEnabled(true);
        button->setSwallowTouches(false);  // a drag that starts on a row still scrolls the list
        button->onTouch = [this](tk::Button& b, tk::TouchPhase phase) { onCalenderTouch(b, phase); };
        content.addChild(button, 1);
    }

    float textWidth = W - kTextLeft - kRightMargin;
    auto title = textLabel(ctx(), titleKey, 45, theme::kText);
    title->setName(std::string("title.") + titleKey);
    title->setAnchorPoint({0, 0.5f});
    SettingsPanel::fitWidth(*title, 1, textWidth);
    auto description = textLabel(ctx(), descriptionKey, 35, theme::kDescription);
    description->setName(std::string("description.") + titleKey);
    description->setAnchorPoint({0, 0.5f});
    description->setMaxLineWidth(textWidth);
    placeRowTexts(*title, *description, y, rowHeight, textWidth);
    content.addChild(title, 2);
    content.addChild(description, 2);
}

int SettingLayer::openPanelIndex() const {
    for (int i = 0; i < kPanelCount; ++i)
        if (m_panels[i] && m_panels[i]->isOpen()) return i;
    return -1;
}

void SettingLayer::onCalenderTouch(tk::Button& control, tk::TouchPhase phase) {
    if (!ctx().fastCode().pressIsTap(*this, phase)) return;
    switch (control.getTag()) {
        case kWeekStartRow: openPanel(Panel::WeekStart); break;
        case kAbstinenceRow: openPanel(Panel::Abstinence); break;
        case kPasscodeRow:
            advert(AdScreen::Settings, AdMoment::PasscodePanelOpened);
            openPanel(Panel::Passcode);
            break;
        case kLanguageRow: openPanel(Panel::Language); break;
        case kDeleteRow: openPanel(Panel::Delete); break;
        case kTextSizeRow: openPanel(Panel::TextSize); break;
        case kRateRow: ctx().urls().open(settings::storeUrl(store())); break;
        case kShareRow: ctx().platform().shareAppLink(); break;
        case kBackupRow:
            // The backup screen comes with the online features; until it is
            // registered the row does nothing.
            if (ctx().navigation().isRegistered(ScreenId::Backup)) goTo(ScreenId::Backup);
            break;
        case kExportRow: exportForMidwife(); break;
        default: onChoicePress(control.getTag()); break;
    }
}

void SettingLayer::openPanel(Panel which) {
    SettingsPanel* p = panel(which);
    if (!p) return;
    showStoredState(which);
    p->setOpen(true);
    // The list is hidden whole, its scroll bar too, so that nothing but the
    // panel shows and no row can be reached.
    if (m_content) m_content->setVisible(false);
    if (m_scroll) m_scroll->setVisible(false);
    // The passcode is all the panel asks for: typing goes to it at once.
    if (which == Panel::Passcode && m_passBox) m_passBox->beginEditing();
}

void SettingLayer::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kBack:
            advert(AdScreen::Settings, AdMoment::HomeButton);
            goTo(ScreenId::Home);
            break;
        case kClose: closeLayer(); break;
        case kConfirm:
            if (confirm()) closeLayer();
            break;
        default: break;
    }
}

void SettingLayer::closeLayer() {
    if (m_content) m_content->setVisible(true);
    if (m_scroll) m_scroll->setVisible(true);
    int open = openPanelIndex();
    if (open >= 0) {
        if (static_cast<Panel>(open) == Panel::Passcode) {
            advert(AdScreen::Settings, AdMoment::PasscodePanelClosed);
            for (auto* box : {&m_passBox, &m_passAgainBox}) {
                if (!*box) continue;
                (*box)->endEditing();
                (*box)->setText("");  // nothing typed outlives the panel
            }
        }
        m_panels[open]->setOpen(false);
        return;
    }
    advert(AdScreen::Settings, AdMoment::Left);
    goTo(ScreenId::Home);
}

}  // namespace nm

namespace nm {

void SettingLayer::exportForMidwife() {
    const std::string folder = ctx().exportFolder();
    if (folder.empty()) {
        ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "exportUnavailable"));
        return;
    }
    auto written = exportIntoFolder(ctx(), folder);
    if (!written) {
        ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "exportFailed"));
        return;
    }
    // Each file goes to the user the host's way; what stays in the folder
    // is named with the folder once, then the file names: a path broken
    // across lines in the middle of a name is hard to read back.
    std::string kept, downloaded, shared;
    for (const ExportedFile& file : *written) {
        switch (ctx().platform().shareFile(file.path, file.mimeType, file.name)) {
            case FileHandOff::Kept: kept += '\n' + std::filesystem::path(file.path).filename().string(); break;
            case FileHandOff::Downloaded: downloaded += '\n' + file.name; break;
            case FileHandOff::Shared: shared += '\n' + file.name; break;
        }
    }
    std::string shown;
    auto part = [&](const char* key, const std::string& names, const std::string& where) {
        if (names.empty()) return;
        if (!shown.empty()) shown += '\n';
        shown += LocalizedString(ctx(), key);
        if (!where.empty()) shown += '\n' + where;
        shown += names;
    };
    part("exportDone", kept, folder);
    part("exportDownloaded", downloaded, "");
    part("exportShared", shared, "");
    ctx().messages().show(LocalizedString(ctx(), "Message"), shown);
}

}  // namespace nm
