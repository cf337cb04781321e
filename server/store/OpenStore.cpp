/*
 * Picks the store: a non-empty database URL must start with a PostgreSQL scheme and selects that
 * server, while an empty one selects a SQLite file in the data directory.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace nm::service {

std::unique_ptr<Store> openStore(const std::string& databaseUrl, const std::string& dataDir,
                                 int connections) {
    if (!databaseUrl.empty()) {
        if (databaseUrl.rfind("postgresql://", 0) != 0 && databaseUrl.rfind("postgres://", 0) != 0) {
            throw StoreError("--database takes a postgresql:// address");
        }
        return std::make_unique<PostgresStore>(databaseUrl, connections);
    }
    // An existing directory is reused; its parent must already exist, as mkdir creates one level.
    if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw StoreError(dataDir + " cannot be created: " + std::strerror(errno));
    }
    return std::make_unique<SqliteStore>(dataDir + "/service.db", connections);
}

}  // namespace nm::service
