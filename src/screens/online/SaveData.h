#pragma once
// SaveData: the backup and restore screen, opened from the settings. The
// user types the e-mail and password of her service account and presses
// backup or restore; the screen then runs the chain of requests, each step
// started by the reply of the one before:
//
//   backup:  (for an e-mail this phone has not signed in with: a question
//            that a new account may be made, then the password again)
//            addNewUser → callback (account creation) → UserLogin →
//            callback2 (sign-in) → SetFromUser → callback3 (header) →
//            the extras, then the day requests, a few in flight at a time
//            → onDayBackedUp
//   restore: UserLogin → callback2 → GetFromUser → callback4 (header) →
//            GetFromListNote → callback5 (the day values) → checkThenGetExtras →
//            callback6 (the extras)
//
// The extras are the texts of the app's tools (kick and contraction
// sessions, reminders; kBackupExtraKeys), which only our own service keeps.
// A backup sends all four first, in the window with the days and retried
// like them; it is complete only when they are stored too ("wBaFExtras"
// says when only they are missing; a service without their endpoint
// answers 404, which is an answer and not retried). A restore fetches them
// after the days and writes them in the same transaction; a service without
// them (404, or an empty reply for a backup made by another client) leaves
// the device's own, and the notes are restored all the same.
//
// The days of a backup go out kDaysInFlight at a time, the next as each one
// is answered, so that no request waits behind the others with its time-out
// running. A day whose transfer failed, came back empty or met a service
// that was briefly unable (5xx) is sent again after a back-off, up to
// kDayAttempts times in all; a day that found no service on any try ends
// the backup (the days not sent yet count as missing). While the days travel the screen shows how many
// have been answered ("wBaP"). A backup is reported complete ("wBaC") only
// when every day was answered "Done"; otherwise "wBaFDays" says how many of
// them did not make it. A service that cannot be reached at all (refused, no
// route, no such host, timed out) says "wBaF" or "wResF" at whichever step
// it happens. A
// restore changes nothing until the day values have arrived: the index and
// every day are then written in one store transaction and "wResC" is shown;
// a failed day request changes nothing and shows "wResF".
//
// Leaving the screen ends the chain: its transfers are cut and no later
// reply is handled. The pending flags live as long as the screen.
//
// Threading: UI thread only; replies arrive on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RestoredBackup.h"
#include "net/Protocol.h"
#include "ui/LayoutFrame.h"
#include "context/Screen.h"

namespace tk {
class EditBox;
class Label;
class Layer;
}  // namespace tk

namespace nm {

class SaveData : public ScreenOf<SaveData, "SaveData"> {
public:
    enum Tag { kBackup = 0, kHome = 1, kRestore = 3 };
    static constexpr int kMaxEmailLength = 50;
    static constexpr int kMaxPasswordLength = 10;
    // Day requests on the network at once (the HTTP client's own cap, so
    // that none waits in its queue), tries per day, and the wait
    // before the first retry (doubled for each later one), in seconds.
    static constexpr int kDaysInFlight = 8;
    static constexpr int kDayAttempts = 4;
    static constexpr float kFirstRetryDelay = 0.5f;

    bool init() override;

    // The header, both flags cleared, the form. Runs once.
    void addControlFirst() override;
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
    // The day values: checked whole with the index, then the extras are
    // fetched.
    void callback5(const std::string& reply, const std::string& dataId, const std::string& index,
                   const BackedUpDates& dates);
    // Checks the index, dates and days, or tells the user the backup could
    // not be restored; then asks for the extras.
    void checkThenGetExtras(const std::string& dataId, const std::string& index, const BackedUpDates& dates,
                            std::vector<RestoredDayValue> days);
    // The extras: checked, then written with the days and the index in one
    // transaction; nothing is written when they are refused.
    void callback6(const nm::HttpReply& reply, CheckedBackup backup);

    bool backupPending() const { return m_backupPending; }
    bool restorePending() const { return m_restorePending; }

protected:
    // Claims every touch and does nothing with it.
    bool touchBegan(tk::Touch&) override { return true; }

private:
    // One backup's extras and days on their way: the keys (the extras
    // first, then the days in index order), the next one to send, how many
    // are on the network (or waiting to be retried), the tries each has
    // had, how many days are answered for good and how many of those and
    // of the extras were stored.
    struct BackupRun {
        int number = 0;  // names its retry timers apart from another run's
        std::string dataId;
        std::vector<std::string> keys;
        std::size_t extraCount = 0;  // the first keys are the extras
        std::size_t next = 0;
        int inFlight = 0;
        std::vector<int> attempts;
        int answered = 0;  // days
        int stored = 0;    // days
        int storedExtras = 0;
        bool givenUp = false;  // a request found no service on any try
        int dayCount() const { return int(keys.size() - extraCount); }
        bool isExtra(std::size_t item) const { return item < extraCount; }
    };
    // Sends days until kDaysInFlight are on their way.
    void fillWindow(const std::shared_ptr<BackupRun>& run);
    // Sends one day (a first try or a retry).
    void sendDay(const std::shared_ptr<BackupRun>& run, std::size_t day);
    static bool isTransientFailure(const nm::HttpReply& reply);
    void onDayBackedUp(const std::shared_ptr<BackupRun>& run, std::size_t day, const nm::HttpReply& reply);
    void showProgress(const BackupRun& run);
    void showMessage(const char* key);
    // A transfer of the account steps failed: the chains waiting on it say so.
    void showUnreachable();
    // Posts one step of a chain, held by the screen: a transfer that gets no
    // answer runs `failed`, an answer goes to `answered` with its body.
    void postStep(net::Endpoint endpoint, std::string body, std::function<void()> failed,
                  std::function<void(const std::string&)> answered);
    // Whether a backup may go on to the account step. The account step
    // creates an account for an e-mail the service does not know, so an
    // e-mail this phone has not signed in with first asks her whether she
    // means that and has her type the password a second time.
    bool newAccountAgreed();

    bool m_backupPending = false;
    bool m_restorePending = false;
    LayoutFrame m_frame;
    std::shared_ptr<tk::Layer> m_form;
    std::shared_ptr<tk::EditBox> m_emailBox;
    std::shared_ptr<tk::EditBox> m_passBox;
    std::shared_ptr<tk::Label> m_progress;
    // The password typed a second time, shown once she has agreed that a
    // backup may create an account.
    std::shared_ptr<tk::Label> m_confirmCaption;
    std::shared_ptr<tk::EditBox> m_confirmBox;
    // The backup whose progress is shown (the latest one started).
    std::shared_ptr<BackupRun> m_shownRun;
    int m_runsStarted = 0;
};

}  // namespace nm
