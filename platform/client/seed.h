// Creating a demo community database: schema, module menu, users and rights, query templates and
// the community's records, in a SQLite file or on a PostgreSQL server.
//
// A file is written whole or not at all: everything goes into a temporary file beside the
// target, in one transaction, and only a complete database is renamed over the target. On
// PostgreSQL everything is one transaction in the connection's current schema. An existing
// target is replaced only when it is a client database (schema.h); any other file, and a server
// database that holds any other table, is left alone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/client/community.h"

namespace client {

struct SeedReport {
  std::string error;      // empty on success
  std::int64_t rows = 0;  // rows written over all tables
  bool replaced = false;  // an earlier client database was replaced
};

// `path`: a file name or a PostgreSQL connection text (pb::IsFileDatabase tells them apart).
SeedReport SeedDatabase(const std::string& path, const CommunityOptions& options);

// Creates every table of the schema (schema.h) in the empty database `db` (on PostgreSQL: in the
// current schema, replacing a client database's tables) and stamps it as ours. "" or the error
// text.
std::string CreateSchema(SeedDb db);

// Writes the whole demo database into the open, empty database `db` in one transaction.
// "" or the error text; on an error the transaction is rolled back.
std::string WriteDemoDatabase(SeedDb db, const CommunityOptions& options);

}  // namespace client
