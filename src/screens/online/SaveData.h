#pragma once
// SaveData: the backup and restore screen, opened from the settings. The
// user types the e-mail and password of her service account and presses
// backup or restore; the screen then runs the chain of requests, each step
// started by the reply of the one before:
//
//   backup:  addNewUser → callback (account creation) → UserLogin →
//            callback2 (sign-in) → SetFromUser → callback3 (header) →
//            one day request per listed day → onDayBackedUp
//   restore: UserLogin → callback2 → GetFromUser → callback4 (header) →
//            GetFromListNote → callback5 (the day values)
//
// A backup is reported complete ("wBaC") only when every day request has
// been answered and every day stored; while the days travel the screen shows
// how many of them have been answered, and a day that was not stored (a
// refusal, a failed transfer, a service that stopped) makes it "wBaF". A
// restore changes nothing until the day values have arrived: the index and
// every day are then written in one store transaction and "wResC" is shown;
// a failed day request changes nothing and shows "wResF".
//
// Leaving the screen abandons the chain: later replies are dropped. The
// pending flags live as long as the screen.
//
// Threading: UI thread only; replies arrive on it.
#include <memory>
#include <string>
#include <vector>

#include "model/RestoredBackup.h"
#include "ui/LayoutFrame.h"
#include "ui/Screen.h"

namespace tk {
class EditBox;
class Label;
class Layer;
}  // namespace tk

namespace nm {

class SaveData : public Screen {
public:
    enum Tag { kBackup = 0, kHome = 1, kRestore = 3 };
    static constexpr int kMaxEmailLength = 50;
    static constexpr int kMaxPasswordLength = 10;

    static std::shared_ptr<SaveData> create() { return Screen::make<SaveData>(); }
    static tk::ScenePtr createScene() { return Screen::makeScene<SaveData>(); }
    bool init() override;
    const char* className() const override { return "SaveData"; }

    void onEnterTransitionDidFinish() override;
    // The header, both flags cleared, the form. Runs once.
    void addControlFirst();
    void AddDataLA();
    void onButtonTouch(int tag);

    // --- Account steps ---
    // Creates the account with the typed e-mail and password ("wsup" when a
    // box is empty); sends nothing without a connection.
    void addNewUser();
    // The account-creation reply: "Done" stores the e-mail and signs in,
    // "Exist" signs in, "False" says "wsFWarn", anything else is ignored.
    void callback(const std::string& reply);
    // Signs in with the typed e-mail and password.
    void UserLogin();
    // The sign-in reply: stores the e-mail, the user id and the user name,
    // then starts the pending backup and then the pending restore.
    void callback2(const std::string& reply);

    // --- Backup ---
    // Sends the header: the user id and the whole index.
    void SetFromUser(const std::string& userId);
    // The header reply: the data id, then one request per listed day.
    void callback3(const std::string& reply);

    // --- Restore ---
    void GetFromUser(const std::string& userId);
    // The header reply: the data id and the index the backup holds.
    void callback4(const std::string& reply);
    // Asks for the day values of the backup whose index is `index`; the
    // index is kept until they arrive.
    void GetFromListNote(const std::string& dataId, const std::string& index, const BackedUpDates& dates);
    // The day values: written with the kept index in one transaction.
    void callback5(const std::string& reply, const std::string& index, const BackedUpDates& dates);
    // Checks the whole backup and writes it in one transaction, or tells
    // the user it could not be restored and changes nothing.
    void restoreChecked(const std::string& index, const BackedUpDates& dates, std::vector<RestoredDayValue> days);

    bool backupPending() const { return m_backupPending; }
    bool restorePending() const { return m_restorePending; }

protected:
    // Claims every touch and does nothing with it.
    bool touchBegan(tk::Touch&) override { return true; }

private:
    // One backup's days on their way: how many the index listed, how many
    // have been answered, how many were stored.
    struct BackupRun {
        int listed = 0;
        int answered = 0;
        int stored = 0;
    };
    void onDayBackedUp(BackupRun& run, const std::string& reply);
    void showProgress(const BackupRun& run);
    void showMessage(const char* key);

    bool m_built = false;
    bool m_backupPending = false;
    bool m_restorePending = false;
    LayoutFrame m_frame;
    std::shared_ptr<tk::Layer> m_form;
    std::shared_ptr<tk::EditBox> m_emailBox;
    std::shared_ptr<tk::EditBox> m_passBox;
    std::shared_ptr<tk::Label> m_progress;
    // The backup whose progress is shown (the latest one started).
    std::shared_ptr<BackupRun> m_shownRun;
};

}  // namespace nm
