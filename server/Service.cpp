#include "Service.h"

#include <algorithm>
#include <array>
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
        case Endpoint::DayBackup: return net::kRefused;
        case Endpoint::BackupHeader: return net::kBackupRefused;
        default: return "";
    }
}

Reply failure(Endpoint endpoint, int status) { return {status, std::string(failureBody(endpoint))}; }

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

Service::Service(Store& store, const Clock& clock, TokenSource& tokens,
                 const PasswordHasher& hasher, ServiceLimits limits)
    : m_store(store), m_clock(clock), m_tokens(tokens), m_hasher(hasher), m_limits(limits) {}

Reply Service::handle(Endpoint endpoint, std::string_view body, const std::string& address) {
    try {
        switch (endpoint) {
            case Endpoint::AccountCreation: return createAccount(body, address);
            case Endpoint::SignIn: return signIn(body, address);
            case Endpoint::BackupHeader: return backupHeader(body, address);
            case Endpoint::DayBackup: return dayBackup(body, address);
            case Endpoint::RestoreHeader: return restoreHeader(body, address);
            case Endpoint::RestoreDays: return restoreDays(body, address);
            case Endpoint::ChatList: return chatList(body);
            case Endpoint::ChatPost: return chatPost(body, address);
        }
    } catch (const std::exception& error) {
        // The reason goes to the operator; the client gets the failure form.
        std::fprintf(stderr, "ninemoons-service: %s: %s\n",
                     std::string(net::endpointPath(endpoint)).c_str(), error.what());
    }
    return failure(endpoint, kUnavailable);
}

bool Service::overLimit(const std::string& bucket, const RateRule& rule) {
    std::int64_t window = m_clock.now() / rule.seconds * rule.seconds;
    return m_store.eventsIn(bucket, window) >= rule.limit;
}

void Service::count(const std::string& bucket, const RateRule& rule) {
    m_store.countEvent(bucket, m_clock.now() / rule.seconds * rule.seconds);
}

std::optional<Session> Service::sessionFor(const std::string& token, const std::string& address) {
    std::optional<Session> session = m_store.findSession(token);
    if (session && session->address == address && session->expiresAt > m_clock.now()) {
        return session;
    }
    count("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress);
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
    std::string bucket = "create:" + rateKeyOf(address);
    if (overLimit(bucket, m_limits.accountCreationsPerAddress)) {
        return failure(Endpoint::AccountCreation, kTooMany);
    }
    count(bucket, m_limits.accountCreationsPerAddress);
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
    std::string addressBucket = "signin:" + rateKeyOf(address);
    std::string accountBucket = "signin-account:" + email;
    if (overLimit(addressBucket, m_limits.signInFailuresPerAddress) ||
        overLimit(accountBucket, m_limits.signInFailuresPerAccount)) {
        return failure(Endpoint::SignIn, kTooMany);
    }
    std::optional<Account> account = m_store.findAccount(email);
    if (!account || !m_hasher.verify(account->passwordHash, request->password)) {
        count(addressBucket, m_limits.signInFailuresPerAddress);
        count(accountBucket, m_limits.signInFailuresPerAccount);
        return failure(Endpoint::SignIn, kForbidden);
    }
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
    std::string bucket = "backup:" + request->userId;
    if (overLimit(bucket, m_limits.backupsPerSession)) return failure(Endpoint::BackupHeader, kTooMany);
    count(bucket, m_limits.backupsPerSession);

    std::int64_t backupId =
        m_store.createBackup(session->accountId, request->index, *keys, *headerPieces, m_clock.now());
    return {200, newDataId({backupId, request->userId, HandleKind::Upload}, session->expiresAt)};
}

Reply Service::dayBackup(std::string_view body, const std::string& address) {
    auto request = net::tryParseDayBackup(body);
    if (!request) return failure(Endpoint::DayBackup, kBadRequest);
    if (overLimit("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        return failure(Endpoint::DayBackup, kTooMany);
    }
    std::optional<Handle> handle = m_store.findHandle(request->dataId, m_clock.now());
    if (!handle || handle->kind != HandleKind::Upload) {
        count("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress);
        return failure(Endpoint::DayBackup, kForbidden);
    }
    if (!sessionFor(handle->sessionToken, address)) return failure(Endpoint::DayBackup, kForbidden);
    if (!isDayKey(request->dayKey) || !areDayFields(request->fields) ||
        std::any_of(request->fields.begin(), request->fields.end(),
                    [&](const std::string& field) { return field.size() > m_limits.maxFieldBytes; })) {
        return failure(Endpoint::DayBackup, kBadRequest);
    }
    // A stored value with fewer than eight fields (or none) is completed with
    // empty ones, as the app itself reads it.
    DayOutcome outcome = m_store.addDay(handle->backupId, request->dayKey, dayValueOf(request->fields));
    if (outcome == DayOutcome::NotListed) return failure(Endpoint::DayBackup, kBadRequest);
    return {200, std::string(net::kDayStored)};
}

Reply Service::restoreHeader(std::string_view body, const std::string& address) {
    auto userId = net::tryParseRestoreHeader(body);
    if (!userId) return failure(Endpoint::RestoreHeader, kBadRequest);
    if (overLimit("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        return failure(Endpoint::RestoreHeader, kTooMany);
    }
    std::optional<Session> session = sessionFor(*userId, address);
    if (!session) return failure(Endpoint::RestoreHeader, kForbidden);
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
    if (!dataId) return failure(Endpoint::RestoreDays, kBadRequest);
    if (overLimit("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress)) {
        return failure(Endpoint::RestoreDays, kTooMany);
    }
    std::optional<Handle> handle = m_store.findHandle(*dataId, m_clock.now());
    if (!handle || handle->kind != HandleKind::Download) {
        count("lookup:" + rateKeyOf(address), m_limits.lookupFailuresPerAddress);
        return failure(Endpoint::RestoreDays, kForbidden);
    }
    if (!sessionFor(handle->sessionToken, address)) return failure(Endpoint::RestoreDays, kForbidden);
    std::string reply;
    for (const StoredDay& day : m_store.daysOf(handle->backupId)) {
        net::appendRestoredDay(reply, day.dayKey, dayFieldViewsOf(day.value));
    }
    return {200, reply};
}

Reply Service::chatList(std::string_view body) {
    if (!net::isChatListBody(body)) return failure(Endpoint::ChatList, kBadRequest);
    std::int64_t now = m_clock.now();
    {
        std::lock_guard lock(m_chatMutex);
        if (m_chatReply && now - m_chatBuiltAt < m_limits.chatCacheSeconds) {
            return {200, *m_chatReply};
        }
    }
    // Several instances may share one database: the cached list is rebuilt
    // at least every chatCacheSeconds, and at once after a post to this one.
    std::vector<net::ChatMessage> messages;
    for (const ChatEntry& entry : m_store.latestChats(m_limits.chatListLength)) {
        messages.push_back({entry.sender, entry.text, postedAtText(entry.postedAt)});
    }
    auto reply = std::make_shared<const std::string>(net::chatListReply(messages));
    std::lock_guard lock(m_chatMutex);
    m_chatReply = reply;
    m_chatBuiltAt = now;
    return {200, *reply};
}

Reply Service::chatPost(std::string_view body, const std::string& address) {
    auto request = net::tryParseChatPost(body);
    if (!request || !hasCharacters(request->userName, 1, m_limits.maxChatName) ||
        !isPlainText(request->userName) ||
        !hasCharacters(request->text, 1, m_limits.maxChatText) || !isValidUtf8(request->text)) {
        return failure(Endpoint::ChatPost, kBadRequest);
    }
    std::string bucket = "chat:" + rateKeyOf(address);
    if (overLimit(bucket, m_limits.chatPostsPerAddress)) return failure(Endpoint::ChatPost, kTooMany);
    count(bucket, m_limits.chatPostsPerAddress);
    // Line breaks and other control characters would break the row layout.
    std::string text = request->text;
    for (char& c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    m_store.addChat({net::withoutSeparators(request->userName), net::withoutSeparators(text),
                     m_clock.now()});
    std::lock_guard lock(m_chatMutex);
    m_chatReply.reset();
    return {200, ""};
}

void Service::sweep() {
    std::int64_t now = m_clock.now();
    std::int64_t longestWindow = 0;
    for (const RateRule* rule :
         {&m_limits.signInFailuresPerAddress, &m_limits.signInFailuresPerAccount,
          &m_limits.accountCreationsPerAddress, &m_limits.lookupFailuresPerAddress,
          &m_limits.chatPostsPerAddress, &m_limits.backupsPerSession}) {
        longestWindow = std::max(longestWindow, rule->seconds);
    }
    m_store.sweep(now, now - longestWindow, now - m_limits.sessionSeconds);
}

}  // namespace nm::service
