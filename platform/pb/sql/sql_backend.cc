// The result fields every backend answers on (see sql_backend.h).
#include "platform/pb/sql/sql_backend.h"

#include <utility>

namespace pb {

void SqlStatus::SetOk(std::int32_t code, std::int32_t nrows) {
  SQLCode = code;
  SQLNRows = nrows;
  SQLDBCode = 0;
  SQLErrText.clear();
}

void SqlStatus::SetError(std::u16string text, std::int32_t dbcode) {
  SQLCode = -1;
  SQLNRows = 0;
  SQLDBCode = dbcode;
  SQLErrText = std::move(text);
}

}  // namespace pb
