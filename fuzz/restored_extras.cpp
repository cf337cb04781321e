// The restore reader of the tools' records over any text: a reply is read
// whole or not at all, never more than the four keys once each within the
// bound, and what it reads is formed again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "net/Protocol.h"
#include "net/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    auto extras = nm::net::tryParseRestoredExtras(reply);
    if (!extras) return 0;
    FUZZ_CHECK(extras->size() <= nm::net::kExtraKeys.size());
    std::string formed;
    for (std::size_t i = 0; i < extras->size(); ++i) {
        const auto& extra = (*extras)[i];
        FUZZ_CHECK(nm::net::isExtraKey(extra.key));
        FUZZ_CHECK(extra.value.size() <= nm::net::kMaxExtraValueBytes);
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK((*extras)[j].key != extra.key);
        nm::net::appendRestoredExtra(formed, extra.key, extra.value);
    }
    // Lengths may come with leading zeros; otherwise the text is the same.
    auto again = nm::net::tryParseRestoredExtras(formed);
    FUZZ_CHECK(again && *again == *extras);
    return 0;
}
