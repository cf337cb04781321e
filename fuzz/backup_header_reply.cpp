// The backup and restore header readers over any text: an accepted data id
// is the whole short reply, an accepted restore header's pieces hold no '|'
// and read back through the service's own form, and only the word "Done"
// counts as a stored day.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "net/Protocol.h"
#include "net/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    nm::net::BackupHeaderReply header = nm::net::parseBackupHeaderReply(reply);
    if (header.kind == nm::net::BackupHeaderReply::Kind::Accepted) {
        FUZZ_CHECK(header.dataId == reply && nm::net::characterCount(reply) <= 14);
        FUZZ_CHECK(reply != "false");
    }
    if (nm::net::isDayStoredReply(reply)) FUZZ_CHECK(reply == nm::net::kDayStored);
    nm::net::RestoreHeaderReply restore = nm::net::parseRestoreHeaderReply(reply);
    if (restore.kind == nm::net::RestoreHeaderReply::Kind::Accepted) {
        FUZZ_CHECK(restore.dataId.find('|') == std::string::npos);
        FUZZ_CHECK(restore.index.find('|') == std::string::npos);
        auto again = nm::net::parseRestoreHeaderReply(
            nm::net::restoreHeaderReply(restore.dataId, {"", "", "", ""}, restore.index));
        FUZZ_CHECK(again.kind == nm::net::RestoreHeaderReply::Kind::Accepted);
        FUZZ_CHECK(again.dataId == restore.dataId && again.index == restore.index);
    }
    return 0;
}
