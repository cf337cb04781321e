#pragma once
// Settings: every key the application keeps in the store, with its kind and
// the default its readers pass. This is the one place that spells a key name
// or a default; screens call these functions instead.
//
// There is no settings object in memory: each function reads or writes the
// store at once, so the store stays the single source of truth.
//
//   if (settings::startDate(store) == 0) ... first-run setup ...
//   settings::setMonFirst(store, false);
//
// Threading: UI thread, like the store.
#include <string>

#include <vector>

#include "base/Result.h"
#include "model/Reminders.h"

namespace nm {
class KeyValueStore;
}

namespace nm {

// The key names, for code that must name a key (tests, diagnostics).
namespace keys {
inline constexpr char kStartDate[] = "kStartDate";
inline constexpr char kEndDate[] = "kEndDate";
inline constexpr char kListNote[] = "listNote";
inline constexpr char kIsMonFirst[] = "isMonFirst";
inline constexpr char kIsAbs[] = "isAbs";
inline constexpr char kLanguage[] = "language";
inline constexpr char kAppPass[] = "appPass";
inline constexpr char kUserName[] = "kUserName";
inline constexpr char kEmail[] = "kEmail";
inline constexpr char kUId[] = "kUId";
inline constexpr char kAd[] = "ad";
// The kick counter's and the contraction timer's sessions (formats in
// KickSessions.h and Contractions.h).
inline constexpr char kKickSessions[] = "kickSessions";
inline constexpr char kContractionSessions[] = "contractionSessions";
inline constexpr char kServiceBaseUrl[] = "ServiceBaseUrl";
inline constexpr char kStoreUrl[] = "StoreUrl";
inline constexpr char kAppointments[] = "appointments";      // text format in Reminders.h
inline constexpr char kTabletReminder[] = "tabletReminder";  // text format in Reminders.h
inline constexpr char kTextSize[] = "textSize";
inline constexpr char kTheme[] = "theme";
}  // namespace keys

// The two values "language" takes.
inline constexpr char kLanguageEnglish[] = "Localized_en.json";
inline constexpr char kLanguageVietnamese[] = "Localized_vn.json";

namespace settings {

// Seconds since the epoch of local midnight of the pregnancy start; 0 (or
// absent) means the first-run setup has not been completed.
int startDate(const KeyValueStore& store);
Status setStartDate(KeyValueStore& store, int seconds);
// Seconds since the epoch of local midnight of the due date; 0 when absent.
int endDate(const KeyValueStore& store);
Status setEndDate(KeyValueStore& store, int seconds);
// Both dates of the first-run setup, in one transaction: both or neither
// (the home screen sends the user back to the setup while no start is
// stored, so half a pair is never left behind).
Status setPregnancyDates(KeyValueStore& store, int startSeconds, int dueSeconds);

// The index of recorded days (format in DayRecord.h); "" when absent.
std::string listNote(const KeyValueStore& store);
Status setListNote(KeyValueStore& store, const std::string& index);

// Weeks start on Monday (default) or on Sunday.
bool isMonFirst(const KeyValueStore& store);
Status setMonFirst(KeyValueStore& store, bool mondayFirst);

// Abstinence mode: the day note screen leaves out its intercourse row.
bool isAbs(const KeyValueStore& store);
Status setAbs(KeyValueStore& store, bool abstinence);

// The language file in use; kLanguageEnglish when absent or empty (nothing
// is written for it). Any other value is kept as it is and names no file.
std::string language(const KeyValueStore& store);
Status setLanguage(KeyValueStore& store, const std::string& fileName);
// True when "language" holds kLanguageVietnamese: dates put the day before
// the month.
bool isVietnameseDateOrder(const KeyValueStore& store);

// Whether a passcode locks the application ("appPass" not empty, or not
// readable). Setting and checking go through Passcode.h.
bool hasPasscode(const KeyValueStore& store);

// The account's user name. Readers differ in what stands for a missing name:
std::string userName(const KeyValueStore& store);        // "" (chat screen)
std::string chatSenderName(const KeyValueStore& store);  // "noname" (chat post)
// "dfName" (account creation), and without the characters the account
// body reserves (',' and '|'), which a name stored by an older version may
// hold: they would make every backup's account request unreadable.
std::string addUserName(const KeyValueStore& store);
// True when `replyName` is the stored name's first characters and not all
// of it: the sign-in reply must fit 14 characters, so it may carry only the
// start of the name she chose, which must not replace the whole one.
bool isShortenedUserName(const KeyValueStore& store, const std::string& replyName);
// Characters a chat name may not hold: the request bodies use them as
// separators.
bool holdsReservedNameCharacter(const std::string& name);
// The chat screen's test: "" and "dfName" alike mean no user name.
bool hasUserName(const KeyValueStore& store);
Status setUserName(KeyValueStore& store, const std::string& name);

// The e-mail address as typed; written, never read.
Status setEmail(KeyValueStore& store, const std::string& email);

// The account identifier returned at sign-in; "" when absent.
std::string userId(const KeyValueStore& store);
Status setUserId(KeyValueStore& store, const std::string& id);

// Adverts allowed. Written as a boolean, read as an integer (any non-zero is
// true); false when absent, so turning it off where it already reads as off
// writes nothing.
bool adAllowed(const KeyValueStore& store);
Status setAdAllowed(KeyValueStore& store, bool allowed);


// The reminders (Reminders.h); read tolerantly, none when absent.
std::vector<Appointment> appointments(const KeyValueStore& store);
Status setAppointments(KeyValueStore& store, const std::vector<Appointment>& list);
TabletReminder tabletReminder(const KeyValueStore& store);
Status setTabletReminder(KeyValueStore& store, const TabletReminder& reminder);

// The larger-text setting: how large every text of the screens is drawn.
enum class TextSize { Normal = 0, Large = 1, Largest = 2 };
// Normal when absent or not one of the three.
TextSize textSize(const KeyValueStore& store);
Status setTextSize(KeyValueStore& store, TextSize size);
// The factor each font size is drawn at: 1, 1.15 and 1.3.
float textScale(TextSize size);

// Light or dark screens: as the system says (the host's answer), or always
// one of the two.
enum class ThemeChoice { System = 0, Light = 1, Dark = 2 };
// System when absent or not one of the three.
ThemeChoice themeChoice(const KeyValueStore& store);
Status setThemeChoice(KeyValueStore& store, ThemeChoice choice);
// Whether the screens are drawn dark for `choice`, given what the system prefers.
bool drawsDark(ThemeChoice choice, bool systemPrefersDark);

// Data deletion: removes "listNote", "kStartDate", "kEndDate", the account
// ("kUserName", "kEmail", "kUId"), the kick and contraction sessions, the
// reminders ("appointments", "tabletReminder") and every value stored under
// a key of day-key form, listed in the index or not, in one transaction;
// then compacts the store so that no deleted note stays readable in its
// files. Every other key keeps its value: passcode, week start, abstinence,
// language, text size, adverts, the service address.
Status deleteAllData(KeyValueStore& store);

// The two web addresses the app uses, kept as settings so that a build or a
// user can point them elsewhere: the companion service's base address
// (always ending in '/') and the app's store page.
inline constexpr char kDefaultServiceBaseUrl[] = "http://127.0.0.1:8765/";
inline constexpr char kDefaultStoreUrl[] = "https://play.google.com/store/apps/details?id=org.ninemoons.app";
std::string serviceBaseUrl(const KeyValueStore& store);
Status setServiceBaseUrl(KeyValueStore& store, const std::string& url);
std::string storeUrl(const KeyValueStore& store);

}  // namespace settings
}  // namespace nm
