// The restore day reader over any text: one day per whole group of nine
// pieces, each value eight '|'-closed fields with the flow level last, and
// the service's own groups read back to the same days.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "model/Pieces.h"
#include "net/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    auto days = nm::net::parseRestoredDays(reply);
    FUZZ_CHECK(days.size() == nm::splitPieces(reply, '|').size() / 9);
    std::string formed;
    for (const auto& day : days) {
        FUZZ_CHECK(day.dayKey.find('|') == std::string::npos);
        FUZZ_CHECK(std::count(day.value.begin(), day.value.end(), '|') == 8);
        FUZZ_CHECK(day.value.back() == '|');
        auto fields = nm::splitPieces(day.value, '|');
        std::array<std::string_view, 8> view{};
        for (std::size_t i = 0; i < fields.size() && i < 8; ++i) view[i] = fields[i];
        nm::net::appendRestoredDay(formed, day.dayKey, view);
    }
    auto again = nm::net::parseRestoredDays(formed);
    FUZZ_CHECK(again.size() == days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        FUZZ_CHECK(again[i].dayKey == days[i].dayKey && again[i].value == days[i].value);
    }
    return 0;
}
