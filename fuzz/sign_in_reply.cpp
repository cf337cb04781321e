// The sign-in and account-creation reply readers over any text: an accepted
// sign-in is short and its id holds no '|', and what the service forms from
// those pieces reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "net/Protocol.h"
#include "net/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    nm::net::parseAccountCreationReply(reply);
    nm::net::SignInReply parsed = nm::net::parseSignInReply(reply);
    if (parsed.kind != nm::net::SignInReply::Kind::Accepted) return 0;
    FUZZ_CHECK(!reply.empty() && nm::net::characterCount(reply) <= 14);
    FUZZ_CHECK(parsed.userId.find('|') == std::string::npos);
    FUZZ_CHECK(parsed.userName.find('|') == std::string::npos);
    if (parsed.hasUserName && !parsed.userId.empty() && parsed.userId != "False") {
        nm::net::SignInReply again =
            nm::net::parseSignInReply(nm::net::signInReply(parsed.userId, parsed.userName));
        FUZZ_CHECK(again.kind == nm::net::SignInReply::Kind::Accepted);
        FUZZ_CHECK(again.userId == parsed.userId && again.userName == parsed.userName);
    }
    return 0;
}
