// The chat list reader over any text: only whole groups of three after the
// skipped first piece, and the service's own reply of those messages reads
// back to the same messages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "model/Pieces.h"
#include "net/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    nm::net::ChatListReply parsed = nm::net::parseChatListReply(reply);
    FUZZ_CHECK(parsed.failed == reply.empty());
    std::size_t pieces = nm::splitPieces(reply, '|').size();
    FUZZ_CHECK(parsed.messages.size() == (pieces == 0 ? 0 : (pieces - 1) / 3));
    nm::net::ChatListReply again = nm::net::parseChatListReply(nm::net::chatListReply(parsed.messages));
    FUZZ_CHECK(!again.failed && again.messages.size() == parsed.messages.size());
    for (std::size_t i = 0; i < parsed.messages.size(); ++i) {
        FUZZ_CHECK(again.messages[i].sender == parsed.messages[i].sender);
        FUZZ_CHECK(again.messages[i].text == parsed.messages[i].text);
        FUZZ_CHECK(again.messages[i].side == parsed.messages[i].side);
    }
    return 0;
}
