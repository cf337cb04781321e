#include "model/Passcode.h"

#include <sodium.h>

#include <cstdlib>

#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {

namespace {

constexpr std::string_view kArgon2Prefix = crypto_pwhash_argon2id_STRPREFIX;  // "$argon2id$"
constexpr std::string_view kPrefix = "sha256:";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kSaltHex = 2 * kSaltBytes;
constexpr std::size_t kDigestHex = 2 * crypto_hash_sha256_BYTES;

void ensureSodium() {
    // sodium_init is safe to repeat; without it the random source is not set up.
    if (sodium_init() < 0) std::abort();
}

bool isLowerHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string toHex(const unsigned char* bytes, std::size_t size) {
    std::string hex(2 * size + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

void digestOf(std::string_view passcode, const unsigned char* salt,
              unsigned char (&digest)[crypto_hash_sha256_BYTES]) {
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, salt, kSaltBytes);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(passcode.data()),
                              passcode.size());
    crypto_hash_sha256_final(&state, digest);
}

bool hexToBytes(std::string_view hex, unsigned char* out, std::size_t size) {
    std::size_t written = 0;
    return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 &&
           written == size;
}

bool matchesHashed(std::string_view stored, std::string_view typed) {
    unsigned char salt[kSaltBytes];
    unsigned char expected[crypto_hash_sha256_BYTES];
    std::string_view saltHex = stored.substr(kPrefix.size(), kSaltHex);
    std::string_view digestHex = stored.substr(kPrefix.size() + kSaltHex + 1, kDigestHex);
    if (!hexToBytes(saltHex, salt, sizeof salt) || !hexToBytes(digestHex, expected, sizeof expected)) {
        return false;
    }
    unsigned char actual[crypto_hash_sha256_BYTES];
    digestOf(typed, salt, actual);
    return sodium_memcmp(actual, expected, sizeof actual) == 0;
}

bool matchesPlain(std::string_view stored, std::string_view typed) {
    // The length of a plain passcode is no secret worth hiding (at most six
    // digits); the characters are compared without an early exit.
    return stored.size() == typed.size() &&
           sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0;
}

}  // namespace

std::string hashedPasscode(std::string_view passcode, const unsigned char (&salt)[16]) {
    ensureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    digestOf(passcode, salt, digest);
    std::string stored(kPrefix);
    stored += toHex(salt, kSaltBytes);
    stored += ':';
    stored += toHex(digest, sizeof digest);
    return stored;
}

bool isArgon2Passcode(std::string_view stored) { return stored.substr(0, kArgon2Prefix.size()) == kArgon2Prefix; }

bool isHashedPasscode(std::string_view stored) {
    if (stored.size() != kPrefix.size() + kSaltHex + 1 + kDigestHex) return false;
    if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
    if (stored[kPrefix.size() + kSaltHex] != ':') return false;
    return isLowerHex(stored.substr(kPrefix.size(), kSaltHex)) &&
           isLowerHex(stored.substr(kPrefix.size() + kSaltHex + 1));
}

Status SetPasscode(KeyValueStore& store, const std::string& passcode) {
    if (passcode.empty()) return store.setString(keys::kAppPass, "");
    ensureSodium();
    // The interactive limits: a check the lock screen can afford (about
    // 0.1 s), and as much for every guess of whoever copied the store.
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hashed, passcode.data(), passcode.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return Failure{"the passcode could not be stored: not enough memory to hash it"};
    return store.setString(keys::kAppPass, hashed);
}

bool CheckPasscode(KeyValueStore& store, const std::string& typed) {
    ensureSodium();
    // A passcode that cannot be read opens nothing: a failed read is no
    // "no lock".
    auto read = store.tryGetString(keys::kAppPass, "");
    if (!read) return false;
    const std::string& stored = *read;
    if (stored.empty()) return true;
    if (isArgon2Passcode(stored))
        return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
    bool matches = isHashedPasscode(stored) ? matchesHashed(stored, typed) : matchesPlain(stored, typed);
    if (!matches) return false;
    // The upgrade is a courtesy: the lock opens whether or not it could be
    // written, and the next check tries again.
    (void)SetPasscode(store, typed);
    return true;
}

}  // namespace nm
