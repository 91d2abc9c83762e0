// The demo community: persons with their households, family relations and voter records, and
// the records of every other record type in proportion to the number of persons.
//
// The data is meant to look like a community office's database after some years of use: most
// records formally saved, some temporarily saved, generated, migrated, already marked failing
// or (for affairs) flagged due; a few percent of records that break each fixed rule, leave a
// required column empty or meet a query template; affairs falling due around `today`. The
// first rows of every table are planted cases, so that even a small community has each kind of
// fault among the records the check examines (states 3 and 4) and every record state.
//
// Everything is drawn from one random sequence seeded by `seed`, in a fixed order: the same
// options give the same rows.
#pragma once

#include "platform/client/seed_db.h"

#include <cstdint>
#include <string>

#include "platform/pb/core/value.h"

namespace client {

struct CommunityOptions {
  std::int64_t persons = 3000;
  std::uint64_t seed = 1;
  pb::Date today;  // the day the data is relative to (ages, due dates)
};

// Inserts the business rows into the schema's empty tables of `db`. The caller owns the
// transaction. "" or the error text.
std::string WriteCommunity(SeedDb db, const CommunityOptions& options);

// The number of rows of the table of a record type other than persons for `persons` persons:
// one per `per_row` persons, and never fewer than 40, so that a small community still holds
// every planted case and every record state.
std::int64_t RowsFor(std::int64_t persons, std::int64_t per_row);

}  // namespace client
