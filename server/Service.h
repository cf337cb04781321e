#pragma once
// Service: what each endpoint does, apart from HTTP. It takes
// a request body and the client's address and gives the reply body (exactly
// the protocol's texts) with an HTTP status for logs and proxies; the app
// reads only the body.
//
//   Service service(store, clock, tokens, hasher, ServiceLimits{});
//   Reply reply = service.handle(net::Endpoint::SignIn, "4,a@b.c,secret", "203.0.113.9");
//
// Security, since the protocol lets a user id alone open a backup and a data
// id alone read every note:
// - the user id handed out at sign-in is a random session token, as long as
//   the 14-character reply allows (at least kMinTokenLength), valid for
//   `sessionSeconds`, and accepted only from the address that signed in;
// - data ids are 14 random characters tied to that session: one per backup
//   being sent, one per restore;
// - failed look-ups of tokens and data ids, sign-in failures (per address and
//   per account), account creations and chat posts are rate-limited, each
//   limit checked and counted in one statement in the database, so bursts
//   and several instances never slip past it;
// - a failed sign-in is answered later the more failures its address or
//   account has had, and an account's own limit does not apply to addresses
//   that have signed in to it before: a stranger can slow the guessing but
//   cannot lock the owner out from home. An unknown e-mail costs the same
//   hash as a known one, so the time of the answer tells nothing.
//
// Threading: handle() may run on many threads at once; answerFromMemory()
// never touches the store, so the HTTP layer calls it on its reactor.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Clock.h"
#include "Passwords.h"
#include "Tokens.h"
#include "model/DayFormat.h"
#include "net/Protocol.h"
#include "store/Store.h"

namespace nm::service {

struct RateRule {
    int limit;             // events allowed per window
    std::int64_t seconds;  // window length
};

struct ServiceLimits {
    std::int64_t sessionSeconds = 15 * 60;
    RateRule signInFailuresPerAddress{20, 15 * 60};
    RateRule signInFailuresPerAccount{10, 15 * 60};
    RateRule accountCreationsPerAddress{10, 60 * 60};
    RateRule lookupFailuresPerAddress{30, 10 * 60};
    RateRule chatPostsPerAddress{6, 60};
    RateRule backupsPerSession{10, 15 * 60};
    RateRule restoresPerSession{10, 15 * 60};  // restore headers, each a data id
    // Sizes, in characters (UTF-8 code points) unless named bytes. The e-mail
    // box of the app holds 50, the password box 10, the chat box 70.
    std::size_t maxEmail = 50;
    std::size_t maxPassword = 64;
    std::size_t maxAccountName = 32;
    std::size_t maxChatName = 14;
    std::size_t maxChatText = 70;
    // What fits a day is the app's own rule (model/DayFormat.h): the note
    // box takes 2,000 characters, which is never more than these bytes.
    std::size_t maxIndexDays = kMaxIndexDays;
    std::size_t maxFieldBytes = kMaxFieldBytes;
    int chatListLength = 50;
    std::int64_t chatCacheSeconds = 1;
    // A sign-in from an address that signed in to the account within about
    // that long (at least that long, at most twice) is free of the account's
    // failure limit.
    std::int64_t knownAddressSeconds = 90 * 24 * 3600;
    // A failed sign-in is answered after firstFailureDelay, doubled with each
    // further failure of its address or account in the window, up to the most.
    std::int64_t firstFailureDelayMilliseconds = 250;
    std::int64_t mostFailureDelayMilliseconds = 8000;
    // Work in flight at once, per account and in all: each restore holds a
    // page of its reply and a database read now and then for as long as its
    // reader takes, each day upload its body.
    int restoresPerAccount = 2;
    int restoresInAll = 8;
    // The longest restore reply sent; a longer one is refused (and logged):
    // the app reads no more than that (net::kMaxRestoredDaysReplyBytes).
    std::size_t maxRestoreBytes = 64 * 1024 * 1024;
    // A restore reply is read from the store and sent a page at a time: at
    // most this many days, and no more once the page holds this many bytes.
    int restorePageDays = 64;
    std::size_t restorePageBytes = 256 * 1024;
    int uploadsPerAccount = 64;
    int uploadsInAll = 1024;
};

// The shortest session token the service hands out: 62^7, about 2^41. A
// token is useful only from the address that signed in, for 15 minutes, and
// that address gets 30 failed guesses per 10 minutes, so guessing one is out
// of reach; seven leaves six characters for the name, enough for the app's
// placeholder "dfName", which must come back whole.
inline constexpr std::size_t kMinTokenLength = 7;
inline constexpr std::size_t kDataIdLength = 14;

// The rest of a reply too long to hold at once (a large restore). The HTTP
// layer tells length() as the Content-Length, sends the reply's body as the
// first piece, then each piece next() gives, until length() bytes are out.
class ReplyStream {
public:
    virtual ~ReplyStream() = default;
    virtual std::size_t length() const = 0;
    // Appends the next piece; called on a store worker, one call at a time,
    // only while the reply is short of length(). False (or a throw) when the
    // reply cannot go on as it began (its backup was replaced or changed
    // meanwhile): the HTTP layer then drops the connection, so the client
    // sees a cut-off reply and never a shorter one that looks whole.
    virtual bool next(std::string& piece) = 0;
};

struct Reply {
    int status = 200;
    std::string body;
    // The HTTP layer holds the reply back this long (on a timer, no thread).
    std::int64_t delayMilliseconds = 0;
    // When set, `body` is only the first piece of the reply.
    std::shared_ptr<ReplyStream> stream = nullptr;
};

// Counts work in flight per key and in all, within caps.
class InFlightCaps {
public:
    InFlightCaps(int perKey, int inAll) : m_perKey(perKey), m_inAll(inAll) {}
    bool tryEnter(std::int64_t key);
    void leave(std::int64_t key);

private:
    std::mutex m_mutex;
    std::unordered_map<std::int64_t, int> m_byKey;
    int m_total = 0;
    int m_perKey;
    int m_inAll;
};

class Service {
public:
    Service(Store& store, const Clock& clock, TokenSource& tokens, const PasswordHasher& hasher,
            ServiceLimits limits = {});

    Reply handle(net::Endpoint endpoint, std::string_view body, const std::string& address);
    // As handle(), but `answer` may be called later and on another thread: a
    // day upload is answered once its group commit has synced, and no thread
    // waits for that meanwhile. Every other endpoint is answered before this
    // returns. `answer` must not throw.
    void handle(net::Endpoint endpoint, std::string_view body, const std::string& address,
                std::function<void(Reply)> answer);
    // The body of a 200 reply when it can be given from memory alone: a
    // fresh chat list, or the one just expired while another request
    // rebuilds it (so that only one request a second goes to the store for
    // it). The same pointer until the list changes, so that the HTTP layer
    // can keep the reply's wire bytes made once per list.
    std::shared_ptr<const std::string> answerFromMemory(net::Endpoint endpoint, std::string_view body);
    // Whether the store answers (for /healthz).
    bool storeReachable();

    // Endpoints that run argon2id; the HTTP layer gives them a pool of their own.
    static bool hashesPasswords(net::Endpoint endpoint) {
        return endpoint == net::Endpoint::AccountCreation || endpoint == net::Endpoint::SignIn;
    }

    // Drops what has expired; the server calls it now and then.
    void sweep();

private:
    Reply createAccount(std::string_view body, const std::string& address);
    Reply signIn(std::string_view body, const std::string& address);
    Reply backupHeader(std::string_view body, const std::string& address);
    // The checks in front of a day's write, then the write by
    // `write(backupId, dayKey, value, place)`, which holds `place` among the
    // uploads in flight until the day is written; its reply, or nothing when
    // it answers later.
    template <typename Write>
    std::optional<Reply> dayBackup(std::string_view body, const std::string& address, Write write);
    // What the service answers when handling threw `error`.
    Reply failureOf(net::Endpoint endpoint, std::exception_ptr error);
    Reply restoreHeader(std::string_view body, const std::string& address);
    Reply restoreDays(std::string_view body, const std::string& address);
    Reply extraBackup(std::string_view body, const std::string& address);
    Reply restoreExtras(std::string_view body, const std::string& address);
    Reply chatList(std::string_view body);
    Reply chatPost(std::string_view body, const std::string& address);

    std::int64_t windowOf(const RateRule& rule) const;
    bool overLimit(const std::string& bucket, const RateRule& rule);
    // Counts one event if the window has room; false when it has none.
    bool take(const std::string& bucket, const RateRule& rule);
    void giveBack(const std::string& bucket, const RateRule& rule);
    std::int64_t failureDelay(int failures) const;
    // The live session of `token` for a request from `address`, or nothing
    // (and a failed look-up counted against the address).
    std::optional<Session> sessionFor(const std::string& token, const std::string& address);
    // The handle of `dataId` if it is of `kind`, with its live session for a
    // request from `address`. Otherwise `refusal` holds the status the
    // request is turned away with: kBadRequest when its body named no data
    // id (`dataId` null), kForbidden when the handle or its session fails
    // (and the failure is counted against the address). Throws LimitReached
    // when the address has failed too often already.
    struct DataIdUse {
        Handle handle;
        Session session;
        int refusal = 0;
    };
    DataIdUse dataIdFor(const std::string* dataId, HandleKind kind, const std::string& address);
    std::string newDataId(const Handle& handle, std::int64_t expiresAt);

    Store& m_store;
    const Clock& m_clock;
    TokenSource& m_tokens;
    const PasswordHasher& m_hasher;
    ServiceLimits m_limits;

    // Verified against when the e-mail has no account, at the same cost.
    std::string m_dummyHash;
    InFlightCaps m_restores;
    InFlightCaps m_uploads;

    // With m_chatMutex held: the cached list changes (and its version).
    void setChatReply(std::shared_ptr<const std::string> reply, std::int64_t builtAt);

    std::mutex m_chatMutex;
    // Changes with the cached list; read without the lock (answerFromMemory).
    std::atomic<std::uint64_t> m_chatVersion{0};
    std::shared_ptr<const std::string> m_chatReply;
    std::int64_t m_chatBuiltAt = 0;  // the clock's elapsedMilliseconds()
    bool m_chatRefreshing = false;   // a request is rebuilding the expired list
};

// The key under which an address is rate-limited: IPv4 as it is, IPv6 by its
// /64 network (one subscriber usually holds a whole /64).
std::string rateKeyOf(const std::string& address);

// E-mail addresses are matched without regard to ASCII case.
std::string normalisedEmail(std::string_view email);

}  // namespace nm::service
