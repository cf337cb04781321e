#include "screens/online/SaveData.h"

#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "model/DayFormat.h"
#include "model/DayIndex.h"
#include "model/DayRecord.h"
#include "model/RestoredBackup.h"
#include "model/Settings.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "screens/online/ServiceHeader.h"
#include "screens/online/ServiceLink.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBoxImage[] = "img/textBG.png";
constexpr float kBoxHeight = 125;
constexpr float kTextLeft = 30;
constexpr float kHeadingSize = 50;
constexpr float kHeadingStretch = 1.1f;
constexpr float kCaptionSize = 40;
constexpr float kBoxFontSize = 40;
constexpr float kProgressSize = 45;

std::shared_ptr<tk::Label> addCaption(AppContext& ctx, tk::Node& parent, const char* key, float size, tk::Vec2 at) {
    auto label = tk::Label::createWithTTF(ctx, LocalizedString(ctx, key), theme::font::kUi, size);
    label->setColor(theme::kText);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(at);
    parent.addChild(label, 1);
    return label;
}

std::shared_ptr<tk::EditBox> addAccountBox(AppContext& ctx, tk::Node& parent, float width, const char* name) {
    auto box = tk::EditBox::create(ctx, {width, kBoxHeight}, kBoxImage);
    box->setName(name);
    box->setFont(theme::font::kUi, kBoxFontSize);
    box->setFontColor(theme::kText);
    parent.addChild(box, 1);
    return box;
}

// One caption over its box, the caption at `captionY` where there is room.
struct AccountRow {
    tk::Label& caption;
    tk::EditBox& box;
    float captionY;
};

// The rows top to bottom at their own heights where they fit, each lower
// where a larger text needs the room (a caption keeps to one line, drawn
// smaller where it is too long), and all raised together where the last
// would come down below `floor`.
void layOutAccountRows(std::initializer_list<AccountRow> rows, float width, float floor) {
    constexpr float kRowGap = 10;
    std::vector<std::pair<float, float>> at;  // caption and box centres
    float above = std::numeric_limits<float>::max();  // the foot of the row above
    for (const AccountRow& row : rows) {
        const float room = width - 2 * kTextLeft, wide = row.caption.getContentSize().width;
        if (wide > room) row.caption.setScale(room / wide);
        const float half = 0.5f * row.caption.getContentSize().height * row.caption.getScaleY();
        const float highest = above - kRowGap - half;
        const float y = std::min(row.captionY, highest);
        const float boxY = y - std::max(0.7f * kBoxHeight, half + 0.5f * kBoxHeight);
        at.emplace_back(y, boxY);
        above = boxY - 0.5f * kBoxHeight;
    }
    const float raise = std::max(0.0f, floor - above);
    std::size_t i = 0;
    for (const AccountRow& row : rows) {
        row.caption.setPosition(kTextLeft, at[i].first + raise);
        row.box.setPosition(width / 2, at[i].second + raise);
        ++i;
    }
}

// The text with its first "%d" replaced by `first` and the next by `second`.
std::string withCounts(std::string text, int first, int second) {
    for (int number : {first, second}) {
        std::size_t at = text.find("%d");
        if (at == std::string::npos) break;
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

}  // namespace

bool SaveData::init() {
    if (!Layer::init()) return false;
    return initScreen({ScreenId::Backup, "img/bg2.jpg", true, AdScreen::Backup});
}

void SaveData::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!m_built) addControlFirst();
}

void SaveData::addControlFirst() {
    m_built = true;
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    m_form = m_frame.makeLayer();
    m_form->setName("form");
    addChild(m_form, 1);
    addServiceHeader(ctx(), *m_form, m_frame.size, kBackupHeader,
                     [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); });
    m_backupPending = false;
    m_restorePending = false;
    AddDataLA();
}

void SaveData::AddDataLA() {
    const float W = m_frame.size.width, H = m_frame.size.height;
    auto heading = addCaption(ctx(), *m_form, "backupN", kHeadingSize, {kTextLeft, 0.82f * H});
    heading->setScaleX(kHeadingStretch);
    // A long heading in a long language keeps to the screen.
    float room = W - 2 * kTextLeft;
    float width = heading->getContentSize().width * kHeadingStretch;
    if (width > room) heading->setScaleX(kHeadingStretch * room / width);

    auto emailCaption = addCaption(ctx(), *m_form, "Unames", kCaptionSize, {kTextLeft, 0.65f * H});
    m_emailBox = addAccountBox(ctx(), *m_form, W, "email");
    m_emailBox->setInputMode(tk::InputMode::EmailAddress);
    m_emailBox->setMaxLength(kMaxEmailLength);

    auto passCaption = addCaption(ctx(), *m_form, "LbPassword", kCaptionSize, {kTextLeft, 0.5f * H});
    m_passBox = addAccountBox(ctx(), *m_form, W, "password");
    m_passBox->setInputMode(tk::InputMode::Any);
    m_passBox->setInputFlag(tk::InputFlag::Password);
    m_passBox->setMaxLength(kMaxPasswordLength);

    // The password again, for a backup that may create the account; hidden
    // until she has agreed to that, and again once the backup is under way.
    m_confirmCaption = addCaption(ctx(), *m_form, "LbPassAgain", kCaptionSize, {kTextLeft, 0});
    m_confirmBox = addAccountBox(ctx(), *m_form, W, "passwordAgain");
    m_confirmBox->setInputMode(tk::InputMode::Any);
    m_confirmBox->setInputFlag(tk::InputFlag::Password);
    m_confirmBox->setMaxLength(kMaxPasswordLength);
    m_confirmBox->onReturn = [this](tk::EditBox&) { onButtonTouch(kBackup); };
    m_confirmCaption->setVisible(false);
    m_confirmBox->setVisible(false);

    const float buttonsTop = captionedButtonHeight(ctx()) + 0.15f * H;
    layOutAccountRows({{*emailCaption, *m_emailBox, 0.65f * H},
                       {*passCaption, *m_passBox, 0.5f * H},
                       {*m_confirmCaption, *m_confirmBox, 0.35f * H}},
                      W, buttonsTop + 10);

    // Tab goes between the boxes, and Enter in the e-mail box moves on to
    // the password. Enter in the password box only ends the typing: the
    // screen offers two actions, and a backup started by mistake on a new
    // phone would replace the backup she came to restore.
    tk::EditBox::linkFields({m_emailBox, m_passBox, m_confirmBox});
    m_emailBox->onReturn = [this](tk::EditBox&) { m_passBox->beginEditing(); };

    // Between the password box and the buttons: how far a backup has come.
    m_progress = tk::Label::createWithTTF(ctx(), "", theme::font::kUi, kProgressSize);
    m_progress->setName("progress");
    m_progress->setColor(theme::kText);
    m_progress->setMaxLineWidth(W - 2 * kTextLeft);
    m_progress->setPosition(W / 2, 0.3f * H);
    m_progress->setVisible(false);
    m_form->addChild(m_progress, 1);

    auto menu = tk::Menu::create();
    menu->setPosition(0, 0);
    m_form->addChild(menu, 5);
    float y = captionedButtonHeight(ctx()) / 2 + 0.15f * H;
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    addCaptionedButton(ctx(), *menu, *m_form, {kRestore, LocalizedString(ctx(), "btRs"), {0.75f * W, y}, 0.5f * W, "restore"}, report);
    addCaptionedButton(ctx(), *menu, *m_form, {kBackup, LocalizedString(ctx(), "btBa"), {0.25f * W, y}, 0.5f * W, "backup"}, report);
}

void SaveData::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kBackup:
            if (!isOnline(ctx())) break;
            if (!newAccountAgreed()) break;
            addNewUser();
            m_backupPending = true;
            break;
        case kRestore:
            if (!isOnline(ctx())) break;
            UserLogin();
            m_restorePending = true;
            break;
        case kHome:
            advert(AdScreen::Backup, AdMoment::HomeButton);
            goTo(ScreenId::Home);
            break;
        default: break;
    }
}

void SaveData::showMessage(const char* key) { showServiceMessage(ctx(), key); }

bool SaveData::newAccountAgreed() {
    const std::string& email = m_emailBox->getText();
    const std::string& password = m_passBox->getText();
    // An empty box is told by the account step itself.
    if (email.empty() || password.empty()) return true;
    // The account this phone has signed in with before exists.
    if (email == store().getString(keys::kEmail, "")) return true;
    if (!m_confirmBox->isVisible()) {
        std::string text = LocalizedString(ctx(), "wNewAccount");
        if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, email);
        ctx().messages().ask(LocalizedString(ctx(), "wNewAccountTitle"), text, LocalizedString(ctx(), "btNewAccount"),
                             LocalizedString(ctx(), "btNotNow"), [this](bool agreed) {
                                 if (!agreed) return;
                                 m_confirmCaption->setVisible(true);
                                 m_confirmBox->setVisible(true);
                                 m_confirmBox->setText("");
                                 m_confirmBox->beginEditing();
                             });
        return false;
    }
    if (m_confirmBox->getText() != password) {
        showMessage("wPassTwice");
        m_confirmBox->setText("");
        return false;
    }
    m_confirmCaption->setVisible(false);
    m_confirmBox->setVisible(false);
    return true;
}

// --- Account steps -----------------------------------------------------------

void SaveData::addNewUser() {
    const std::string& password = m_passBox->getText();
    const std::string& email = m_emailBox->getText();
    if (password.empty() || email.empty()) {
        showMessage("wsup");
        return;
    }
    // The backup button has told the user already when there is none.
    if (!ctx().platform().isConnectedInternet()) return;
    keep(postToService(ctx(), net::Endpoint::AccountCreation,
                       net::accountCreationBody(email, settings::addUserName(store()), password),
                       [this](const nm::HttpReply& reply) {
                           if (reply.failed()) {
                               showUnreachable();
                               return;
                           }
                           callback(reply.body);
                       }));
}

void SaveData::callback(const std::string& reply) {
    switch (net::parseAccountCreationReply(reply)) {
        case net::AccountCreationReply::Refused: showMessage("wsFWarn"); break;
        case net::AccountCreationReply::Created:
            saved(settings::setEmail(store(), m_emailBox->getText()));
            UserLogin();
            break;
        case net::AccountCreationReply::Exists: UserLogin(); break;
        case net::AccountCreationReply::Ignored: break;
    }
}

void SaveData::UserLogin() {
    const std::string& password = m_passBox->getText();
    const std::string& email = m_emailBox->getText();
    if (password.empty() || email.empty()) {
        showMessage("wsup");
        return;
    }
    if (!isOnline(ctx())) return;
    keep(postToService(ctx(), net::Endpoint::SignIn, net::signInBody(email, password),
                       [this](const nm::HttpReply& reply) {
                           if (reply.failed()) {
                               showUnreachable();
                               return;
                           }
                           callback2(reply.body);
                       }));
}

void SaveData::callback2(const std::string& reply) {
    net::SignInReply signIn = net::parseSignInReply(reply);
    if (signIn.kind == net::SignInReply::Kind::Refused) {
        showMessage("wlFWarn");
        return;
    }
    if (signIn.kind != net::SignInReply::Kind::Accepted) return;
    saved(settings::setEmail(store(), m_emailBox->getText()));
    saved(settings::setUserId(store(), signIn.userId));
    // A reply without a name keeps the name the user has, and so does one
    // that carries only its first characters (the reply must fit 14).
    if (signIn.hasUserName && !settings::isShortenedUserName(store(), signIn.userName))
        saved(settings::setUserName(store(), signIn.userName));
    // The id of this reply, even if storing it failed: it is the one the
    // service has just handed out.
    if (m_backupPending) {
        m_backupPending = false;
        SetFromUser(signIn.userId);
    }
    if (m_restorePending) {
        m_restorePending = false;
        GetFromUser(signIn.userId);
    }
}

// --- Backup ------------------------------------------------------------------

void SaveData::SetFromUser(const std::string& userId) {
    // Only day keys go out, whatever else the index lists; a failed read is
    // no empty index, which would replace the backup with nothing.
    auto keys = backupDayKeys(store());
    if (!keys) {
        showMessage("wReadFail");
        return;
    }
    BackedUpDates dates = backedUpDatesOf(store());
    keep(postToService(ctx(), net::Endpoint::BackupHeader,
                       net::backupHeaderBody(userId, {dates.start, dates.due, "", ""}, indexTextOf(*keys)),
                       [this](const nm::HttpReply& reply) {
                           if (reply.failed()) {
                               showMessage("wBaF");
                               return;
                           }
                           callback3(reply.body);
                       }));
}

void SaveData::callback3(const std::string& reply) {
    net::BackupHeaderReply header = net::parseBackupHeaderReply(reply);
    if (header.kind == net::BackupHeaderReply::Kind::Refused) {
        showMessage("wBaF");
        return;
    }
    if (header.kind != net::BackupHeaderReply::Kind::Accepted) return;
    auto sendable = backupDayKeys(store());
    if (!sendable) {
        showMessage("wReadFail");
        return;
    }
    if (!ctx().platform().isConnectedInternet()) {
        showMessage("wBaF");
        return;
    }
    auto run = std::make_shared<BackupRun>();
    run->number = ++m_runsStarted;
    run->dataId = header.dataId;
    // The extras go first: the service completes the backup with its last
    // day, and a restore then finds them already there.
    run->keys.assign(kBackupExtraKeys.begin(), kBackupExtraKeys.end());
    run->extraCount = run->keys.size();
    run->keys.insert(run->keys.end(), std::make_move_iterator(sendable->begin()),
                     std::make_move_iterator(sendable->end()));
    run->attempts.assign(run->keys.size(), 0);
    m_shownRun = run;
    showProgress(*run);
    fillWindow(run);
}

void SaveData::fillWindow(const std::shared_ptr<BackupRun>& run) {
    // A few days at a time, the next one as each is answered: every request
    // is on the network from the moment it is sent, so its time-out never
    // counts a wait behind thousands of others.
    while (run->inFlight < kDaysInFlight && run->next < run->keys.size()) {
        ++run->inFlight;
        sendDay(run, run->next++);
    }
}

void SaveData::sendDay(const std::shared_ptr<BackupRun>& run, std::size_t day) {
    ++run->attempts[day];
    const std::string& key = run->keys[day];
    // An extra the store lacks goes as "", so that a restore clears it.
    auto value = store().tryGetString(key, "");
    if (!value) {
        // A value that cannot be read is never sent as an empty day: the day
        // counts as not backed up, and a store that fails its reads ends the
        // backup as a lost service would.
        run->attempts[day] = kDayAttempts;
        onDayBackedUp(run, day, nm::HttpReply{});
        return;
    }
    auto answered = [this, run, day](const nm::HttpReply& reply) { onDayBackedUp(run, day, reply); };
    if (run->isExtra(day)) {
        keep(postToService(ctx(), net::Endpoint::ExtraBackup, net::extraBackupBody(run->dataId, key, *value),
                           answered));
        return;
    }
    keep(postToService(ctx(), net::Endpoint::DayBackup, net::dayBackupBody(run->dataId, *value, key), answered));
}

bool SaveData::isTransientFailure(const nm::HttpReply& reply) {
    // No answer at all, an empty one, or a service that is briefly unable
    // (5xx): worth another try. A refusal is an answer and is not retried.
    return reply.failed() || reply.status >= 500 || reply.body.empty();
}

void SaveData::onDayBackedUp(const std::shared_ptr<BackupRun>& run, std::size_t day, const nm::HttpReply& reply) {
    // A service that does not know the extras says so with 404: an answer.
    const bool transient = isTransientFailure(reply) && !(run->isExtra(day) && reply.status == 404);
    if (transient && run->attempts[day] < kDayAttempts) {
        // Again after 0.5 s, 1 s, 2 s: a service that is restarting or a
        // connection that dropped gets time to come back. The day keeps its
        // place in the window meanwhile.
        float wait = kFirstRetryDelay * float(1 << (run->attempts[day] - 1));
        std::string timer = "retry" + std::to_string(run->number) + "-" + std::to_string(day);
        schedule(
            [this, run, day, timer](float) {
                unschedule(timer);
                sendDay(run, day);
            },
            wait, timer);
        return;
    }
    --run->inFlight;
    // A day that found no service on any of its tries: the days not sent yet
    // would fare no better, so the backup ends once those on their way are
    // answered, and counts the rest as missing.
    if (transient) run->givenUp = true;
    const bool stored = net::isDayStoredReply(reply.body);
    if (run->isExtra(day)) {
        run->storedExtras += stored;
    } else {
        ++run->answered;
        run->stored += stored;
    }
    if (!run->givenUp) fillWindow(run);
    if (m_shownRun == run) showProgress(*run);
    if (run->inFlight > 0 || (!run->givenUp && run->next < run->keys.size())) return;
    if (m_shownRun == run) {
        m_shownRun.reset();
        m_progress->setVisible(false);
    }
    int listed = run->dayCount();
    if (run->stored != listed) {
        showServiceText(ctx(), withCounts(LocalizedString(ctx(), "wBaFDays"), listed - run->stored, listed));
        return;
    }
    showMessage(run->storedExtras == int(run->extraCount) ? "wBaC" : "wBaFExtras");
}

void SaveData::showProgress(const BackupRun& run) {
    // A backup of no days has no count worth showing for its extras.
    if (run.dayCount() == 0) return;
    m_progress->setString(withCounts(LocalizedString(ctx(), "wBaP"), run.answered, run.dayCount()));
    m_progress->setVisible(true);
}

void SaveData::showUnreachable() {
    // The account steps serve both buttons: each chain that waited on this
    // reply says it could not reach the service.
    if (m_backupPending) showMessage("wBaF");
    if (m_restorePending) showMessage("wResF");
}

// --- Restore -----------------------------------------------------------------

void SaveData::GetFromUser(const std::string& userId) {
    keep(postToService(ctx(), net::Endpoint::RestoreHeader, net::restoreHeaderBody(userId),
                       [this](const nm::HttpReply& reply) { callback4(reply.body); }));
}

void SaveData::callback4(const std::string& reply) {
    net::RestoreHeaderReply header = net::parseRestoreHeaderReply(reply);
    switch (header.kind) {
        case net::RestoreHeaderReply::Kind::Failed:
        case net::RestoreHeaderReply::Kind::Malformed: showMessage("wResF"); return;
        case net::RestoreHeaderReply::Kind::NoBackup: showMessage("wResC"); return;
        case net::RestoreHeaderReply::Kind::Accepted: break;
    }
    BackedUpDates dates{header.extra[0], header.extra[1]};
    if (header.index.empty()) {
        // A backup of no days: only the extras to fetch.
        checkThenGetExtras(header.dataId, header.index, dates, {});
        return;
    }
    // An index that lists anything but days is refused before any request.
    if (!strictIndexKeys(header.index)) {
        showMessage("wResF");
        return;
    }
    GetFromListNote(header.dataId, header.index, dates);
}

void SaveData::GetFromListNote(const std::string& dataId, const std::string& index, const BackedUpDates& dates) {
    keep(postToService(ctx(), net::Endpoint::RestoreDays, net::restoreDaysBody(dataId),
                       [this, dataId, index, dates](const nm::HttpReply& reply) {
                           callback5(reply.body, dataId, index, dates);
                       }));
}

void SaveData::callback5(const std::string& reply, const std::string& dataId, const std::string& index,
                         const BackedUpDates& dates) {
    // Nothing is written unless the whole reply is there and sound: an empty
    // (failed), cut or garbled reply leaves the local notes as they are.
    auto parsed = net::tryParseWholeRestoredDays(reply);
    if (!parsed) {
        showMessage("wResF");
        return;
    }
    std::vector<RestoredDayValue> days;
    days.reserve(parsed->size());
    for (net::RestoredDay& day : *parsed) days.push_back({std::move(day.dayKey), std::move(day.value)});
    checkThenGetExtras(dataId, index, dates, std::move(days));
}

void SaveData::checkThenGetExtras(const std::string& dataId, const std::string& index, const BackedUpDates& dates,
                                  std::vector<RestoredDayValue> days) {
    // Checked before the extras are asked for: a backup its days spoil
    // needs no more requests.
    auto checked = checkRestoredBackup(index, dates, std::move(days));
    if (!checked) {
        showMessage("wResF");
        return;
    }
    // Held once while the request travels, however long the backup.
    auto held = std::make_shared<CheckedBackup>(std::move(*checked));
    keep(postToService(ctx(), net::Endpoint::RestoreExtras, net::restoreExtrasBody(dataId),
                       [this, held](const nm::HttpReply& reply) { callback6(reply, std::move(*held)); }));
}

void SaveData::callback6(const nm::HttpReply& reply, CheckedBackup backup) {
    // A service without the endpoint, or a backup another client made: the
    // device keeps its own extras and the notes are restored. A failed
    // transfer or a refusal is no such answer, and a reply must be whole.
    const bool unknown = reply.status == 404 || reply.status == 405 || reply.status == 501;
    if (!unknown && !(reply.status == 200 && reply.body.empty())) {
        auto parsed = reply.status == 200 ? net::tryParseRestoredExtras(reply.body) : std::nullopt;
        if (!parsed || !addRestoredExtras(backup, std::move(*parsed))) {
            showMessage("wResF");
            return;
        }
    }
    if (saved(writeRestoredBackup(store(), backup))) showMessage("wResC");
}

}  // namespace nm
