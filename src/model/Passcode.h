#pragma once
// The passcode lock's stored form and the two operations every screen uses.
//
// "appPass" holds "" (no lock) or the passcode's argon2id hash in
// libsodium's text form ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>",
// the interactive limits): about 0.1 s to check, so that a copied store
// gives up a six-digit code in days of work, not in a fraction of a second.
// Two older forms are still accepted, and rewritten in the argon2id form on
// the first correct entry:
// - "sha256:<salt>:<digest>": 16 random salt bytes as 32 lowercase hex
//   digits and SHA-256 over the salt bytes followed by the passcode's UTF-8
//   bytes as 64 lowercase hex digits (104 characters);
// - any other non-empty value: a plain passcode.
//
//   SetPasscode(store, "123456");          // lock on, fresh salt
//   if (CheckPasscode(store, typed)) ...   // unlock
//   SetPasscode(store, "");                // lock off
//
// Passcodes are compared exactly: no trimming, no case folding. Digests are
// compared in constant time. A check of the argon2id form takes about 0.1 s
// and 64 MiB, on the calling thread.
//
// Threading: UI thread, like the store.
#include <string>
#include <string_view>

#include "base/Result.h"

namespace nm {
class KeyValueStore;
}

namespace nm {

// Writes "appPass": "" for an empty passcode, otherwise its argon2id form
// with a salt from the system's secure random source, fresh on every call.
Status SetPasscode(KeyValueStore& store, const std::string& passcode);

// True when `typed` opens the lock: always when no passcode is stored;
// otherwise when it matches the stored form. A matching value of an older
// form is rewritten in the argon2id form; a refused text never changes the
// store.
bool CheckPasscode(KeyValueStore& store, const std::string& typed);

// True when `stored` has the argon2id form (libsodium's "$argon2id$" text).
bool isArgon2Passcode(std::string_view stored);

// The older SHA-256 form of `passcode` with the given 16-byte salt, as
// earlier versions stored it. Exposed for tests.
std::string hashedPasscode(std::string_view passcode, const unsigned char (&salt)[16]);

// True when `stored` has the older SHA-256 form: "sha256:", 32 lowercase
// hex digits, ':', 64 lowercase hex digits, nothing more.
bool isHashedPasscode(std::string_view stored);

}  // namespace nm
