// Pass rate and quality score (see quality_score.h).
#include "quality/checkrun/quality_score.h"

#include "platform/pb/core/strings.h"

namespace quality {

pb::Decimal FailingShare(std::int64_t error, std::int64_t all) {
  // The product is a whole number and the quotient keeps its fraction (double precision), as
  // the window's arithmetic has it; 64 bits so that a very large failing total cannot wrap.
  const double quotient = static_cast<double>(error * 100) / static_cast<double>(all);
  return pb::Decimal::FromDouble(quotient).Round(2);
}

pb::Decimal PassRate(std::int64_t error, std::int64_t all) {
  return pb::Decimal::FromLong(100) - FailingShare(error, all);
}

std::int32_t StoreQualityScore(pb::Transaction& sqlca, std::u16string_view commno,
                               std::int64_t error, std::int64_t all) {
  const pb::Value comm = pb::Value::Text(std::u16string(commno));
  pb::Value ll_count = pb::Value::Long(0);
  pb::Value* targets[] = {&ll_count};
  const pb::Value count_host[] = {comm};
  // A count that fails is not examined: the step goes on to the UPDATE, as it would with the
  // count of an earlier row standing in the variable.
  const bool none = sqlca.SelectInto(kScoreCountSql, count_host, targets) == 0 &&
                    !ll_count.is_null() && ll_count.long_value() == 0;

  // The expression "Round ( 100 - e *100 / a , 2 )" rounds after subtracting, the window before;
  // binding the already rounded share as e over a = 100 makes both give the same decimal, and
  // binding them as numbers keeps the database from dividing whole numbers.
  const pb::Value share = pb::Value::Dec(FailingShare(error, all));
  const pb::Value hundred = pb::Value::Number(100);
  std::int32_t code;
  if (none) {
    const pb::Value host[] = {comm, share, hundred};
    code = sqlca.Execute(kScoreInsertSql, host);
  } else {
    const pb::Value host[] = {share, hundred, comm};
    code = sqlca.Execute(kScoreUpdateSql, host);
  }
  if (code == -1) {
    sqlca.Rollback();
  } else {
    sqlca.Commit();
  }
  return code;
}

}  // namespace quality
