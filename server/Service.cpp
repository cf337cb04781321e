#include "Service.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>

#include <boost/asio/ip/address.hpp>

#include "model/DayFormat.h"
#include "model/DayKey.h"
#include "model/Pieces.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "model/TextRules.h"

namespace nm::service {

namespace {

using net::Endpoint;

// The reply each endpoint gives when it gives nothing useful: what the app
// reads as a refusal or a failed transfer.
std::string_view failureBody(Endpoint endpoint) {
    switch (endpoint) {
        case Endpoint::AccountCreation:
        case Endpoint::SignIn:
        case Endpoint::DayBackup:
        case Endpoint::ExtraBackup: return net::kRefused;
        case Endpoint::BackupHeader: return net::kBackupRefused;
        default: return "";
    }
}

Reply failure(Endpoint endpoint, int status) { return {status, std::string(failureBody(endpoint))}; }

// A rate limit refused the request part-way; handle() answers 429.
struct LimitReached {};

constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kTooMany = 429;
constexpr int kUnavailable = 503;

// Valid UTF-8 without control characters: what a name or an address may hold.
bool isPlainText(std::string_view text) {
    if (!isValidUtf8(text)) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool hasCharacters(std::string_view text, std::size_t least, std::size_t most) {
    std::size_t count = net::characterCount(text);
    return count >= least && count <= most;
}

// Any plain text without blanks: the service needs no more of an e-mail
// address than a name to find the account by.
bool isEmail(std::string_view email, std::size_t most) {
    return hasCharacters(email, 1, most) && isPlainText(email) &&
           email.find(' ') == std::string_view::npos;
}

// Pieces 1 to 4 of a backup header: short plain texts (our app sends the
// pregnancy's day keys), kept as sent and given back in the restore header.
constexpr std::size_t kMaxHeaderPieceBytes = 64;

std::optional<std::string> headerPiecesOf(const std::array<std::string, 4>& pieces) {
    std::string kept;
    for (const std::string& piece : pieces) {
        if (piece.size() > kMaxHeaderPieceBytes || !isPlainText(piece)) return std::nullopt;
        kept += piece;
        kept += '|';
    }
    return kept;
}

std::array<std::string, 4> headerPiecesFrom(const std::string& kept) {
    std::array<std::string, 4> pieces;
    std::size_t i = 0;
    forEachPiece(kept, '|', [&](std::string_view piece) {
        pieces[i++] = piece;
        return i < pieces.size();
    });
    return pieces;
}

// The distinct keys of an index in first-seen order, or nothing when any
// entry is not a day key or there are too many.
std::optional<std::vector<std::string>> dayKeysOf(std::string_view index, std::size_t most) {
    auto entries = strictIndexKeys(index, most);
    if (!entries) return std::nullopt;
    return sendableDayKeys(index);
}

std::string postedAtText(std::int64_t postedAt) {
    std::time_t seconds = static_cast<std::time_t>(postedAt);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M %d/%m", &local);
    return text;
}

}  // namespace

std::string rateKeyOf(const std::string& address) {
    boost::system::error_code error;
    auto parsed = boost::asio::ip::make_address(address, error);
    if (error || !parsed.is_v6()) return address;
    auto bytes = parsed.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::string normalisedEmail(std::string_view email) {
    std::string out(email);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool InFlightCaps::tryEnter(std::int64_t key) {
    std::lock_guard lock(m_mutex);
    int& mine = m_byKey[key];
    if (m_total >= m_inAll || mine >= m_perKey) {
        if (mine == 0) m_byKey.erase(key);
        return false;
    }
    ++mine;
    ++m_total;
    return true;
}

void InFlightCaps::leave(std::int64_t key) {
    std::lock_guard lock(m_mutex);
    auto found = m_byKey.find(key);
    if (found == m_byKey.end()) return;
    if (--found->second == 0) m_byKey.erase(found);
    --m_total;
}

namespace {

// Holds a place among the caps for the length of a scope.
class InFlight {
public:
    InFlight(InFlightCaps& caps, std::int64_t key) : m_caps(caps), m_key(key), m_in(caps.tryEnter(key)) {}
    ~InFlight() {
        if (m_in) m_caps.leave(m_key);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    explicit operator bool() const { return m_in; }

private:
    InFlightCaps& m_caps;
    std::int64_t m_key;
    bool m_in;
};

// A restore reply read page by page at its pinned revision. It holds its
// place among the restores in flight until the last page is out or the
// connection is gone.
class RestoreStream final : public ReplyStream {
public:
    RestoreStream(Store& store, std::int64_t backupId, Store::DaysPin pin, std::unique_ptr<InFlight> place,
                  int pageDays, std::size_t pageBytes)
        : m_store(store),
          m_backupId(backupId),
          m_pin(pin),
          m_place(std::move(place)),
          m_pageDays(pageDays),
          m_pageBytes(pageBytes) {}

    std::size_t length() const override { return static_cast<std::size_t>(m_pin.replyBytes); }

    bool next(std::string& piece) override {
        const std::size_t before = piece.size();
        m_store.forEachDayAfter(m_backupId, m_pin.revision, m_after, m_pageDays,
                                [&](std::int64_t position, std::string_view dayKey, std::string_view value) {
                                    net::appendRestoredDay(piece, dayKey, dayFieldViewsOf(value));
                                    m_after = position;
                                    return piece.size() - before < m_pageBytes;
                                });
        m_sent += piece.size() - before;
        // No page where one was due: the backup was replaced or changed.
        // Past the pinned length: what was pinned is not what is there.
        return piece.size() > before && m_sent <= length();
    }

private:
    Store& m_store;
    std::int64_t m_backupId;
    Store::DaysPin m_pin;
    std::unique_ptr<InFlight> m_place;
    int m_pageDays;
    std::size_t m_pageBytes;
    std::int64_t m_after = -1;
    std::size_t m_sent = 0;
};

}  // namespace

Service::Service(Store& store, const Clock& clock, TokenSource& tokens,
                 const PasswordHasher& hasher, ServiceLimits limits)
    : m_store(store),
      m_clock(clock),
      m_tokens(tokens),
      m_hasher(hasher),
      m_limits(limits),
      m_dummyHash(hasher.hash(tokens.next(16))),
      m_restores(limits.restoresPerAccount, limits.restoresInAll),
      m_uploads(limits.uploadsPerAccount, limits.uploadsInAll) {}

namespace {

// Every change of any service's cached chat list takes the next of these,
// so a version seen twice means the same list.
std::atomic<std::uint64_t> g_chatVersions{0};

// A reactor thread's copy of the cached chat list, valid while the
// service's version is the one it was taken at.
struct ChatCopy {
    const Service* service = nullptr;
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> reply;
    std::int64_t builtAt = 0;
};

}  // namespace

std::shared_ptr<const std::string> Service::answerFromMemory(Endpoint endpoint, std::string_view body) {
    if (endpoint != Endpoint::ChatList || !net::isChatListBody(body)) return nullptr;
    std::int64_t elapsed = m_clock.elapsedMilliseconds();
    const std::int64_t fresh = m_limits.chatCacheSeconds * 1000;
    // Every reactor thread comes here for each chat list, tens of thousands
    // a second: a fresh list is answered from the thread's own copy without
    // the lock, which a thread descheduled while holding it (the machine is
    // busy) would make the other reactors wait for.
    thread_local ChatCopy copy;
    if (copy.service == this && copy.version == m_chatVersion.load(std::memory_order_acquire)) {
        const std::int64_t age = elapsed - copy.builtAt;
        if (age >= 0 && age < fresh) return copy.reply;
    }
    std::lock_guard lock(m_chatMutex);
    copy = {this, m_chatVersion.load(std::memory_order_relaxed), m_chatReply, m_chatBuiltAt};
    const std::int64_t age = elapsed - m_chatBuiltAt;
    if (!m_chatReply || age < 0 || age >= 2 * fresh) return nullptr;
    if (age >= fresh && !m_chatRefreshing) {
        m_chatRefreshing = true;  // this request goes to the store
        return nullptr;
    }
    return m_chatReply;
}

void Service::setChatReply(std::shared_ptr<const std::string> reply, std::int64_t builtAt) {
    m_chatReply = std::move(reply);
    m_chatBuiltAt = builtAt;
    m_chatVersion.store(++g_chatVersions, std::memory_order_release);
}

bool Service::storeReachable() {
    try {
        m_store.databaseNow();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ninemoons-service: health check: %s\n", error.what());
        return false;
    }
}

namespace {

// A day's reply once the store has written it.
Reply dayReply(DayOutcome outcome) {
    if (outcome == DayOutcome::NotListed) return failure(Endpoint::DayBackup, kBadRequest);
    return {200, std::string(net::kDayStored)};
}

}  // namespace

Reply Service::handle(Endpoint endpoint, std::string_view body, const std::string& address) {
    try {
        switch (endpoint) {
            case Endpoint::AccountCreation: return createAccount(body, address);
            case Endpoint::SignIn: return signIn(body, address);
            case Endpoint::BackupHeader: return backupHeader(body, address);
            case Endpoint::DayBackup:
                return *dayBackup(body, address, [this](std::int64_t backupId, const std::string& dayKey,
                                                        std::string value, std::unique_ptr<InFlight>) {
                    return std::optional<Reply>(dayReply(m_store.addDay(backupId, dayKey, value)));
                });
            case Endpoint::RestoreHeader: return restoreHeader(body, address);
            case Endpoint::RestoreDays: return restoreDays(body, address);
            case Endpoint::ExtraBackup: return extraBackup(body, address);
            case Endpoint::RestoreExtras: return restoreExtras(body, address);
            case Endpoint::ChatList: return chatList(body);
            case Endpoint::ChatPost: return chatPost(body, address);
        }
    } catch (...) {
        return failureOf(endpoint, std::current_exception());
    }
    return failure(endpoint, kUnavailable);
}

void Service::handle(Endpoint endpoint, std::string_view body, const std::string& address,
                     std::function<void(Reply)> answer) {
    if (endpoint != Endpoint::DayBackup) {
        answer(handle(endpoint, body, address));
        return;
    }
    std::optional<Reply> now;
    try {
        now = dayBackup(body, address, [&](std::int64_t backupId, std::string dayKey, std::string value,
                                           std::unique_ptr<InFlight> place) {
            std::shared_ptr<InFlight> held = std::move(place);
            m_store.submitDay(backupId, std::move(dayKey), std::move(value),
                              [this, answer, held](DayOutcome outcome, std::exception_ptr error) mutable {
                                  // Its place is free before the client can send the next day.
                                  held.reset();
                                  answer(error ? failureOf(Endpoint::DayBackup, error) : dayReply(outcome));
                              });
            return std::optional<Reply>();
        });
    } catch (...) {
        now = failureOf(endpoint, std::current_exception());
    }
    if (now) answer(std::move(*now));
}

Reply Service::failureOf(Endpoint endpoint, std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const LimitReached&) {
        return failure(endpoint, kTooMany);
    } catch (const std::exception& error) {
        // The reason goes to the operator, its first line only: a database
        // adds lines of detail that may quote the values of the statement
        // (a note, a token). The client gets the failure form.
        std::string_view reason = error.what();
        reason = reason.substr(0, reason.find('\n'));
        std::fprintf(stderr, "ninemoons-service: %s: %.*s\n",
                     std::string(net::endpointPath(endpoint)).c_str(), static_cast<int>(reason.size()),
                     reason.data());
    }
    return failure(endpoint, kUnavailable);
}

std::int64_t Service::windowOf(const RateRule& rule) const {
    return m_clock.now() / rule.seconds * rule.seconds;
}

bool Service::overLimit(const std::string& bucket, const RateRule& rule) {
    return m_store.eventsIn(bucket, windowOf(rule)) >= rule.limit;
}

bool Service::take(const std::string& bucket, const RateRule& rule) {
    return m_store.takeEvent(bucket, windowOf(rule), rule.limit);
}

void Service::giveBack(const std::string& bucket, const RateRule& rule) {
    m_store.returnEvent(bucket, windowOf(rule));
}

std::int64_t Service::failureDelay(int failures) const {
    std::int64_t delay = m_limits.firstFailureDelayMilliseconds;
    for (int i = 1; i < failures && delay < m_limits.mostFailureDelayMilliseconds; ++i) delay *= 2;
    return std::min(delay, m_limits.mostFailureDelayMilliseconds);
}

std::optional<Session> Service::sessionFor(const std::string& token, const std::string& address) {
    std::optional<Session> session = m_store.findSession(token);
    if (session && session->address == address && session->expiresAt > m_clock.now()) {
        return session;
    }
    // Counted in the same statement that checks the limit: of a burst of
    // guesses, only as many as the limit allows are told "no"; the rest are
    // told to wait, as if they had come after.
    if (!take("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        throw LimitReached();
    }
    return std::nullopt;
}

std::string Service::newDataId(const Handle& handle, std::int64_t expiresAt) {
    for (;;) {
        std::string dataId = m_tokens.next(kDataIdLength);
        if (m_store.addHandle(dataId, handle, expiresAt)) return dataId;
    }
}

Reply Service::createAccount(std::string_view body, const std::string& address) {
    auto request = net::tryParseAccountCreation(body);
    if (!request || !isEmail(request->email, m_limits.maxEmail) ||
        !hasCharacters(request->password, 1, m_limits.maxPassword) ||
        !hasCharacters(request->userName, 1, m_limits.maxAccountName) ||
        !isPlainText(request->userName)) {
        return failure(Endpoint::AccountCreation, kBadRequest);
    }
    if (!take("create:" + rateKeyOf(address), m_limits.accountCreationsPerAddress)) {
        return failure(Endpoint::AccountCreation, kTooMany);
    }
    std::string email = normalisedEmail(request->email);
    if (m_store.findAccount(email)) return {200, std::string(net::kAccountExists)};
    std::string hash = m_hasher.hash(request->password);
    bool created = m_store.createAccount(email, net::withoutSeparators(request->userName), hash,
                                         m_clock.now());
    return {200, std::string(created ? net::kAccountCreated : net::kAccountExists)};
}

Reply Service::signIn(std::string_view body, const std::string& address) {
    auto request = net::tryParseSignIn(body);
    if (!request || !isEmail(request->email, m_limits.maxEmail) ||
        !hasCharacters(request->password, 1, m_limits.maxPassword)) {
        return failure(Endpoint::SignIn, kBadRequest);
    }
    std::string email = normalisedEmail(request->email);
    const std::string rateKey = rateKeyOf(address);
    const std::string addressBucket = "signin:" + rateKey;
    const std::string accountBucket = "signin-account:" + email;
    const std::string knownBucket = std::string(kKnownAddressPrefix) + email + " " + rateKey;
    const RateRule known{1, m_limits.knownAddressSeconds};
    // Each attempt takes its place in the window before the hash is checked
    // (a burst cannot pass the limit while the hashes run) and gives it back
    // when the password was right: only failures stay counted.
    if (!take(addressBucket, m_limits.signInFailuresPerAddress)) return failure(Endpoint::SignIn, kTooMany);
    // Remembered by windows of knownAddressSeconds: this one or the one before.
    const bool knownAddress = overLimit(knownBucket, known) ||
                              m_store.eventsIn(knownBucket, windowOf(known) - known.seconds) > 0;
    if (!knownAddress && !take(accountBucket, m_limits.signInFailuresPerAccount)) {
        giveBack(addressBucket, m_limits.signInFailuresPerAddress);
        return failure(Endpoint::SignIn, kTooMany);
    }
    std::optional<Account> account = m_store.findAccount(email);
    bool verified = m_hasher.verify(account ? account->passwordHash : m_dummyHash, request->password);
    if (!account || !verified) {
        int failures = m_store.eventsIn(addressBucket, windowOf(m_limits.signInFailuresPerAddress));
        if (!knownAddress) {
            failures = std::max(failures,
                                m_store.eventsIn(accountBucket, windowOf(m_limits.signInFailuresPerAccount)));
        }
        Reply refused = failure(Endpoint::SignIn, kForbidden);
        refused.delayMilliseconds = failureDelay(failures);
        return refused;
    }
    giveBack(addressBucket, m_limits.signInFailuresPerAddress);
    if (!knownAddress) giveBack(accountBucket, m_limits.signInFailuresPerAccount);
    m_store.countEvent(knownBucket, windowOf(known));
    // "token|name" must fit 14 characters: the token takes what the name
    // leaves, and a long name gives way to keep the token long enough.
    const std::size_t room = net::kMaxShortReplyCharacters - 1;
    std::size_t nameLength = std::min(net::characterCount(account->name), room - kMinTokenLength);
    std::string_view name = net::firstCharacters(account->name, nameLength);
    std::size_t tokenLength = room - net::characterCount(name);
    Session session{account->id, address, m_clock.now() + m_limits.sessionSeconds};
    for (;;) {
        std::string token = m_tokens.next(tokenLength);
        if (m_store.addSession(token, session)) return {200, net::signInReply(token, name)};
    }
}

Reply Service::backupHeader(std::string_view body, const std::string& address) {
    auto request = net::tryParseBackupHeader(body);
    if (!request) return failure(Endpoint::BackupHeader, kBadRequest);
    if (overLimit("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        return failure(Endpoint::BackupHeader, kTooMany);
    }
    std::optional<Session> session = sessionFor(request->userId, address);
    if (!session) return failure(Endpoint::BackupHeader, kForbidden);
    auto keys = dayKeysOf(request->index, m_limits.maxIndexDays);
    auto headerPieces = headerPiecesOf(request->extra);
    if (!keys || !headerPieces) return failure(Endpoint::BackupHeader, kBadRequest);
    if (!take("backup:" + request->userId, m_limits.backupsPerSession)) {
        return failure(Endpoint::BackupHeader, kTooMany);
    }
    std::int64_t backupId =
        m_store.createBackup(session->accountId, request->index, *keys, *headerPieces, m_clock.now());
    return {200, newDataId({backupId, request->userId, HandleKind::Upload}, session->expiresAt)};
}

Service::DataIdUse Service::dataIdFor(const std::string* dataId, HandleKind kind, const std::string& address) {
    if (!dataId) return {{}, {}, kBadRequest};
    const std::string bucket = "lookup:" + rateKeyOf(address);
    const RateRule& rule = m_limits.lookupFailuresPerAddress;
    const std::int64_t now = m_clock.now();
    // One read for the address's failures, the data id and its session: a
    // day upload goes to its write after this one round trip.
    DataIdLookup found = m_store.lookUpDataId(*dataId, now, bucket, windowOf(rule));
    if (found.lookupFailures >= rule.limit) throw LimitReached();
    if (found.handle && found.handle->kind == kind && found.session && found.session->address == address &&
        found.session->expiresAt > now) {
        return {*found.handle, *found.session};
    }
    if (!take(bucket, rule)) throw LimitReached();
    return {{}, {}, kForbidden};
}

template <typename Write>
std::optional<Reply> Service::dayBackup(std::string_view body, const std::string& address, Write write) {
    auto request = net::tryParseDayBackup(body);
    DataIdUse use = dataIdFor(request ? &request->dataId : nullptr, HandleKind::Upload, address);
    if (use.refusal) return failure(Endpoint::DayBackup, use.refusal);
    if (!isDayKey(request->dayKey) || !areDayFields(request->fields) ||
        std::any_of(request->fields.begin(), request->fields.end(),
                    [&](const std::string& field) { return field.size() > m_limits.maxFieldBytes; })) {
        return failure(Endpoint::DayBackup, kBadRequest);
    }
    auto upload = std::make_unique<InFlight>(m_uploads, use.session.accountId);
    if (!*upload) return failure(Endpoint::DayBackup, kUnavailable);
    // A stored value with fewer than eight fields (or none) is completed with
    // empty ones, as the app itself reads it.
    return write(use.handle.backupId, std::move(request->dayKey), dayValueOf(request->fields), std::move(upload));
}

Reply Service::restoreHeader(std::string_view body, const std::string& address) {
    auto userId = net::tryParseRestoreHeader(body);
    if (!userId) return failure(Endpoint::RestoreHeader, kBadRequest);
    if (overLimit("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        return failure(Endpoint::RestoreHeader, kTooMany);
    }
    std::optional<Session> session = sessionFor(*userId, address);
    if (!session) return failure(Endpoint::RestoreHeader, kForbidden);
    if (!take("restore:" + *userId, m_limits.restoresPerSession)) {
        return failure(Endpoint::RestoreHeader, kTooMany);
    }
    std::optional<Backup> backup = m_store.newestCompleteBackup(session->accountId);
    if (!backup) return {200, std::string(net::kNoBackup)};
    std::string dataId = newDataId({backup->id, *userId, HandleKind::Download}, session->expiresAt);
    // Pieces 1 to 4 come back as the backup sent them: empty from a peer
    // that sent them empty, the pregnancy's dates from our app.
    std::array<std::string, 4> pieces = headerPiecesFrom(backup->headerPieces);
    return {200, net::restoreHeaderReply(dataId, {pieces[0], pieces[1], pieces[2], pieces[3]}, backup->index)};
}

Reply Service::restoreDays(std::string_view body, const std::string& address) {
    auto dataId = net::tryParseRestoreDays(body);
    DataIdUse use = dataIdFor(dataId ? &*dataId : nullptr, HandleKind::Download, address);
    if (use.refusal) return failure(Endpoint::RestoreDays, use.refusal);
    auto place = std::make_unique<InFlight>(m_restores, use.session.accountId);
    if (!*place) return failure(Endpoint::RestoreDays, kUnavailable);
    std::optional<Store::DaysPin> pin = m_store.pinDays(use.handle.backupId);
    // Replaced by a newer backup since the restore header: nothing to send.
    if (!pin || pin->replyBytes == 0) return {200, ""};
    if (static_cast<std::size_t>(pin->replyBytes) > m_limits.maxRestoreBytes) {
        std::fprintf(stderr, "ninemoons-service: a restore over %zu bytes was refused\n",
                     m_limits.maxRestoreBytes);
        return failure(Endpoint::RestoreDays, kUnavailable);
    }
    auto stream = std::make_shared<RestoreStream>(m_store, use.handle.backupId, *pin, std::move(place),
                                                  m_limits.restorePageDays, m_limits.restorePageBytes);
    Reply reply{200, ""};
    // Changed between the pin and the first page: as if it had gone.
    if (!stream->next(reply.body)) return failure(Endpoint::RestoreDays, kUnavailable);
    // A reply of one page goes as it is, and frees its place at once.
    if (reply.body.size() < stream->length()) reply.stream = std::move(stream);
    return reply;
}

Reply Service::extraBackup(std::string_view body, const std::string& address) {
    auto request = net::tryParseExtraBackup(body);
    DataIdUse use = dataIdFor(request ? &request->dataId : nullptr, HandleKind::Upload, address);
    if (use.refusal) return failure(Endpoint::ExtraBackup, use.refusal);
    // The value is opaque here, but it is kept as database text: valid
    // UTF-8 without NUL (which PostgreSQL's text cannot hold).
    if (!net::isExtraKey(request->key) || request->value.size() > net::kMaxExtraValueBytes ||
        !isValidUtf8(request->value) || request->value.find('\0') != std::string::npos) {
        return failure(Endpoint::ExtraBackup, kBadRequest);
    }
    InFlight upload(m_uploads, use.session.accountId);
    if (!upload) return failure(Endpoint::ExtraBackup, kUnavailable);
    // A newer backup of the account has replaced this one meanwhile.
    if (!m_store.setExtra(use.handle.backupId, request->key, request->value)) {
        return failure(Endpoint::ExtraBackup, kForbidden);
    }
    return {200, std::string(net::kDayStored)};
}

Reply Service::restoreExtras(std::string_view body, const std::string& address) {
    auto dataId = net::tryParseRestoreExtras(body);
    DataIdUse use = dataIdFor(dataId ? &*dataId : nullptr, HandleKind::Download, address);
    if (use.refusal) return failure(Endpoint::RestoreExtras, use.refusal);
    InFlight restore(m_restores, use.session.accountId);
    if (!restore) return failure(Endpoint::RestoreExtras, kUnavailable);
    std::string reply;
    for (const StoredExtra& extra : m_store.extrasOf(use.handle.backupId)) {
        net::appendRestoredExtra(reply, extra.key, extra.value);
    }
    return {200, std::move(reply)};
}

Reply Service::chatList(std::string_view body) {
    if (!net::isChatListBody(body)) return failure(Endpoint::ChatList, kBadRequest);
    {
        std::lock_guard lock(m_chatMutex);
        std::int64_t age = m_clock.elapsedMilliseconds() - m_chatBuiltAt;
        if (m_chatReply && age >= 0 && age < m_limits.chatCacheSeconds * 1000) return {200, *m_chatReply};
    }
    // Whatever happens below, the next request may try again.
    struct Refreshed {
        Service& service;
        ~Refreshed() {
            std::lock_guard lock(service.m_chatMutex);
            service.m_chatRefreshing = false;
        }
    } refreshed{*this};
    // Several instances may share one database: the cached list is rebuilt
    // at least every chatCacheSeconds, and at once after a post to this one.
    std::int64_t builtAt = m_clock.elapsedMilliseconds();
    std::vector<net::ChatMessage> messages;
    for (const ChatEntry& entry : m_store.latestChats(m_limits.chatListLength)) {
        messages.push_back({entry.sender, entry.text, postedAtText(entry.postedAt)});
    }
    auto reply = std::make_shared<const std::string>(net::chatListReply(messages));
    std::lock_guard lock(m_chatMutex);
    setChatReply(reply, builtAt);
    return {200, *reply};
}

Reply Service::chatPost(std::string_view body, const std::string& address) {
    auto request = net::tryParseChatPost(body);
    if (!request || !hasCharacters(request->userName, 1, m_limits.maxChatName) ||
        !isPlainText(request->userName) ||
        !hasCharacters(request->text, 1, m_limits.maxChatText) || !isValidUtf8(request->text)) {
        return failure(Endpoint::ChatPost, kBadRequest);
    }
    if (!take("chat:" + rateKeyOf(address), m_limits.chatPostsPerAddress)) {
        return failure(Endpoint::ChatPost, kTooMany);
    }
    // Line breaks and other control characters would break the row layout.
    std::string text = request->text;
    for (char& c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    m_store.addChat({net::withoutSeparators(request->userName), net::withoutSeparators(text),
                     m_clock.now()});
    std::lock_guard lock(m_chatMutex);
    setChatReply(nullptr, 0);
    return {200, ""};
}

void Service::sweep() {
    std::int64_t now = m_clock.now();
    std::int64_t longestWindow = 0;
    for (const RateRule* rule :
         {&m_limits.signInFailuresPerAddress, &m_limits.signInFailuresPerAccount,
          &m_limits.accountCreationsPerAddress, &m_limits.lookupFailuresPerAddress,
          &m_limits.chatPostsPerAddress, &m_limits.backupsPerSession, &m_limits.restoresPerSession}) {
        longestWindow = std::max(longestWindow, rule->seconds);
    }

    m_store.sweep({now, now - longestWindow, now - 2 * m_limits.knownAddressSeconds,
                   now - m_limits.sessionSeconds});
}

}  // namespace nm::service
