// The demo generator's database (see seed_db.h).
#include "platform/client/seed_db.h"

#include "platform/pb/sql/sql.h"

namespace client {

SeedDb::SeedDb(const pb::Transaction& t)
    : bulk_(&t.backend()->Bulk()), traits_(&t.backend()->traits()) {}

}  // namespace client
