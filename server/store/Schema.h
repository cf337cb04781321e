#pragma once
// The tables, written once for both databases. Each entry of a migration
// list brings the schema from version i to i + 1; the stores apply the ones
// a database lacks in one transaction and record the version reached.
//
// Ids are per database: SQLite's INTEGER PRIMARY KEY and PostgreSQL's
// identity columns; every other column is plain text or a 64-bit integer.
#include <string_view>
#include <vector>

namespace nm::service::schema {

enum class Dialect { Sqlite, Postgres };

// The statements of each migration, in order; migrations(d)[0] creates
// version 1.
std::vector<std::vector<std::string_view>> migrations(Dialect dialect);

}  // namespace nm::service::schema
