// Query rewrite (see query_rewrite.h). Each function follows its user's steps literally: a
// search on the lower-cased copy, an insertion at the position found. The lower-casing touches
// ASCII letters only, so a position in the copy is the same position in the statement.
#include "quality/common/query_rewrite.h"

#include "platform/client/replaceall.h"
#include "platform/pb/core/strings.h"

namespace quality {
namespace {

constexpr std::size_t npos = std::u16string::npos;

// Position (0-based) of the first " group by " of `lower`, else of its first " order by ".
std::size_t FirstGroupOrOrder(std::u16string_view lower, bool blank_after) {
  std::size_t q = lower.find(blank_after ? u" group by " : u" group by");
  if (q == npos) q = lower.find(blank_after ? u" order by " : u" order by");
  return q;
}

// Position of the last " where", else of the last "where ".
std::size_t LastWhereKeyword(std::u16string_view lower) {
  std::size_t p = lower.rfind(u" where");
  if (p == npos) p = lower.rfind(u"where ");
  return p;
}

// Closes the parenthesis that a spliced condition left open: ") " behind the blank that begins
// the first " group by " / " order by ", else " ) " at the end.
void CloseCondition(std::u16string& s) {
  const std::size_t q = FirstGroupOrOrder(pb::Lower(s), true);
  if (q != npos) {
    s.insert(q + 1, u") ");
  } else {
    s += u" ) ";
  }
}

std::u16string Plain(std::u16string_view select, std::u16string_view condition,
                     bool check_run_copy) {
  const std::u16string lower = pb::Lower(select);

  std::u16string old;
  if (std::size_t p = LastWhereKeyword(lower); p != npos) {
    old = lower.substr(p + 6);
    if (std::size_t q = FirstGroupOrOrder(old, true); q != npos) old.resize(q);
  }

  std::u16string clause;
  if (check_run_copy) {
    clause = u" WHERE ";
    if (!old.empty()) clause += u"( " + old + u" ) and ";
    clause += condition;
  } else if (!old.empty() && !condition.empty()) {
    clause = u" WHERE ( " + old + u" ) and " + std::u16string(condition);
  } else if (!old.empty()) {
    clause = u" WHERE " + old;
  } else if (!condition.empty()) {
    clause = u" WHERE " + std::u16string(condition);
  }

  const std::size_t i = LastWhereKeyword(lower);
  const std::size_t j = FirstGroupOrOrder(lower, false);
  std::u16string out;
  if (i == npos && j == npos) {
    out = std::u16string(select) + clause;
  } else if (j == npos) {
    out = std::u16string(select.substr(0, i)) + clause;
  } else {
    // With a where keyword the head ends before it; without one, before the tail. A tail that
    // begins before the last where (a group by inside a subquery) is taken from there all the
    // same, as the rule says.
    out = std::u16string(select.substr(0, i == npos ? j : i)) + clause +
          std::u16string(select.substr(j));
  }
  return out;
}

}  // namespace

std::u16string EscapeForModify(std::u16string_view text) {
  return client::gf_replaceall(client::gf_replaceall(text, u"~", u"~~"), u"'", u"~'");
}

std::u16string TableSelectModify(std::u16string_view escaped_select) {
  return u"DataWindow.Table.Select = '" + std::u16string(escaped_select) + u"'";
}

std::u16string SpliceCondition(std::u16string_view statement, std::u16string_view condition) {
  std::u16string s(statement);
  const std::u16string lower = pb::Lower(s);
  if (std::size_t p = lower.rfind(u"where "); p != npos) {
    s.insert(p + 6, std::u16string(condition) + u" ) and ( ");
  } else {
    const std::u16string clause = u" where " + std::u16string(condition);
    if (std::size_t q = FirstGroupOrOrder(lower, true); q != npos) {
      s.insert(q, clause);
    } else {
      s += clause;
    }
  }
  CloseCondition(s);
  return s;
}

std::u16string EscapedRewrite(std::u16string_view select, std::u16string_view condition) {
  return TableSelectModify(SpliceCondition(EscapeForModify(select), condition));
}

std::u16string DrillDownRewrite(std::u16string_view select, std::u16string_view condition) {
  return TableSelectModify(EscapeForModify(SpliceCondition(select, condition)));
}

std::u16string PendingSelectionRewrite(std::u16string_view select,
                                       std::u16string_view condition) {
  std::u16string s = EscapeForModify(select);
  const std::u16string lower = pb::Lower(s);
  if (lower.rfind(u"where ") != npos) return TableSelectModify(SpliceCondition(s, condition));
  // Without a where clause this copy builds the whole clause, closing parenthesis included, in
  // one insertion behind the blank that begins the tail.
  if (std::size_t p = FirstGroupOrOrder(lower, true); p != npos) {
    s.insert(p + 1, u" where " + std::u16string(condition) + u") ");
  } else {
    s += u" where " + std::u16string(condition) + u" ) ";
  }
  return TableSelectModify(s);
}

std::u16string PlainRewrite(std::u16string_view select, std::u16string_view condition) {
  return Plain(select, condition, false);
}

std::u16string CheckRunPlainRewrite(std::u16string_view select, std::u16string_view condition) {
  return Plain(select, condition, true);
}

}  // namespace quality
