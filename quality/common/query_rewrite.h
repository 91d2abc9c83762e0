// Query rewrite: adding a condition to a record view's SELECT, as pure text functions.
//
// The library narrows a record view's statement in two forms. The escaped form splices a
// condition that opens one parenthesis more than it closes right behind the last "where " and
// closes it before the first " group by " / " order by " (else at the end); its result is the
// Modify text "DataWindow.Table.Select = '...'", inside which quotes are escaped. The plain form
// cuts out the old condition (lower-cased), wraps it and joins the new one, and returns the new
// SELECT for SetSQLSelect, escaping nothing.
//
// Every user carries its own copy of the rule, and the copies differ in small points (where the
// escaping happens, blanks, the empty condition). Each copy that differs has its own function,
// named for its user, so that each keeps its text exactly. All searches ignore ASCII case and
// know no word boundaries; positions found on the lower-cased copy apply to the text itself.
//
// Quote escaping: "~" becomes "~~" first, then "'" becomes "~'". A tilde in a statement or in a
// stored condition therefore cannot end the Modify value early; for a text without a tilde the
// result is the same as replacing "'" by "~'" and then "~~~'" by "~'".
#pragma once

#include <string>
#include <string_view>

namespace quality {

// The text with "~" written "~~" and then "'" written "~'", for use inside a Modify value.
std::u16string EscapeForModify(std::u16string_view text);

// "DataWindow.Table.Select = '" + escaped_select + "'". REQUIRES: escaped_select is escaped.
std::u16string TableSelectModify(std::u16string_view escaped_select);

// The splice of the escaped form, on a statement as it stands (escaped or not):
// - the last "where " found: `condition` + " ) and ( " inserted right behind it;
// - none: " where " + `condition` inserted in front of the first " group by ", else the first
//   " order by ", else at the end;
// then, in the statement so far, ") " inserted right behind the blank that begins the first
// " group by " (else " order by "), or " ) " appended.
// REQUIRES (not checked): `condition` opens one parenthesis more than it closes.
std::u16string SpliceCondition(std::u16string_view statement, std::u16string_view condition);

// The escaped form of the reminder, the check run's count of marked and migrated records
// (wf_getcount) and every other user that escapes before it splices: the statement's quotes
// escaped, then `condition` spliced in unescaped. Returns the Modify text.
// REQUIRES (not checked): `condition` holds no quote (it is not escaped).
std::u16string EscapedRewrite(std::u16string_view select, std::u16string_view condition);

// The drill-down pages of both windows (wf_open): `condition` spliced in first, then the whole
// statement escaped, so that quotes inside stored template conditions are escaped too. Returns
// the Modify text.
std::u16string DrillDownRewrite(std::u16string_view select, std::u16string_view condition);

// The pending-items window's selection (its wf_retrieve). With a "where " it splices as
// SpliceCondition does. Without one it inserts " where " + `condition` + ") " right behind the
// blank that begins the first " group by " (else " order by ") of the escaped statement, or
// appends " where " + `condition` + " ) ". The statement is escaped first. Returns the Modify
// text.
std::u16string PendingSelectionRewrite(std::u16string_view select,
                                       std::u16string_view condition);

// The plain form, returning the new SELECT. The old condition is taken from the lower-cased
// statement after its last " where" (else its last "where "), cut before the first " group by "
// (else " order by "); the new where clause is
//   " WHERE ( " + old + " ) and " + condition   (both not empty)
//   " WHERE " + old  /  " WHERE " + condition   (only one not empty)
//   nothing                                      (both empty)
// and it replaces the text from the last " where" (else "where ") up to the first " group by"
// (else " order by", no blank required after "by") of the statement in its own case.
std::u16string PlainRewrite(std::u16string_view select, std::u16string_view condition);

// The check run's copy of the plain form (template check, temporarily saved and migrated
// counts): the same, except that the clause is always " WHERE " + ("( " + old + " ) and " when
// the old condition is not empty) + `condition`, so an empty `condition` leaves a dangling
// " and " or a bare " WHERE ". The check run never passes an empty condition.
std::u16string CheckRunPlainRewrite(std::u16string_view select, std::u16string_view condition);

}  // namespace quality
