// The reminder's and the pending-items window's condition texts (see pending_conditions.h).
//
// The three copies of the due conditions (reminder SQL, selection SQL, marking filters) differ
// in blanks, in how they compare transactinfo (a number in SQL, the text '2' in filters) and in
// how they write the promised date; each stays as its user writes it.
#include "quality/pending/pending_conditions.h"

#include "platform/pb/core/strings.h"
#include "platform/pb/core/value.h"

namespace quality {
namespace {

// Both keys must stay in lower case: they are compared with pb::Lower(key), so a capital letter
// here would never match.
constexpr std::u16string_view kMlpRecheck = u"sv_mlprecheck";
constexpr std::u16string_view kPubAffair = u"og_pubaffairrecord";

struct OpenCase {
  std::u16string_view key;
  std::u16string_view caption;
};
// The four record types whose every open case is due.
constexpr OpenCase kOpenCases[] = {
    {u"og_comaffairrecord", u"待办便民事务信息"},
    {u"ds_suggestionrecord", u"待办民意诉求信息"},
    {u"ds_receptrecord", u"待办代表接待信息"},
    {u"og_rightrecord", u"待办维权信息"},
};
constexpr std::u16string_view kMlpCaption = u"将要到达下次复审时间的低保户";
constexpr std::u16string_view kPubCaption = u"将要到达期限的待办居民事务";

// Expects a key already in lower case. The pointer refers to the static table, so it stays valid;
// null means the key is not an open-case type.
const OpenCase* FindOpenCase(std::u16string_view lower_key) {
  for (const OpenCase& c : kOpenCases) {
    if (c.key == lower_key) return &c;
  }
  return nullptr;
}

// Copies a view so that it can be joined with + and owned by the structs returned to the caller.
std::u16string S(std::u16string_view v) { return std::u16string(v); }

}  // namespace

std::vector<ReminderType> ReminderTypes(const LookAhead& days) {
  std::vector<ReminderType> types;
  if (days.off()) return types;
  if (days.has_days()) {
    const std::u16string n = days.Text();
    // Only future dates count: with n = 7 the date must lie 1 to 7 days ahead, and today's date is
    // left out.
    types.push_back({S(kMlpRecheck),
                     u" nextcensordate  <= relativedate(today() , " + n +
                         u")  and nextcensordate > today() ",
                     S(kMlpCaption)});
    // The sum is the number of days left. Accepted 10 days ago with a limit of 15 leaves 5, which
    // is due for n = 7; an overdue affair gives a negative number and is due as well.
    types.push_back({S(kPubAffair),
                     u" transactinfo = 2 and acceptdate + promisedatelimit  - today() <=  " + n,
                     S(kPubCaption)});
  }
  // These need no number, so they are added even when the days text could not be read.
  for (const OpenCase& c : kOpenCases) {
    types.push_back({S(c.key), u" transactinfo = 2 ", S(c.caption)});
  }
  return types;
}

std::u16string ReminderCountCondition(std::u16string_view state_field,
                                      std::u16string_view condition) {
  return u" ( " + S(state_field) + u" in ( 0,8 ) and " + S(condition);
}

std::u16string AppendReminderLine(std::u16string_view message, std::int32_t count,
                                  std::u16string_view caption) {
  std::u16string out(message);
  // The break goes before a new line, not after it, so the message never ends in an empty line.
  if (!out.empty()) out += u"\r\n";
  out += u"有" + pb::StringOf(pb::Value::Long(count)) + u"条" + S(caption);
  return out;
}

std::u16string PendingSelectionCondition(std::u16string_view field, std::u16string_view key,
                                         const LookAhead& days) {
  const std::u16string f(field);
  // This outer parenthesis stays open for the rewrite; the due part appended below opens and
  // closes its own.
  std::u16string where = u"( " + f + u" in ( 1,2,3 ) ";
  if (days.off()) return where;
  const std::u16string k = pb::Lower(key);
  const std::u16string due = u" or ( " + f + u" in ( 0,8 ) and ";
  if (k == kMlpRecheck) {
    // Without a number only the base condition is left, so records of this type in state 0 or 8
    // are not selected.
    if (days.has_days()) {
      where += due + u" nextcensordate - today()  <= " + days.Text() +
               u"  and nextcensordate - today()  >0 )";
    }
  } else if (k == kPubAffair) {
    if (days.has_days()) {
      where += due + u" transactinfo = 2 and acceptdate + promisedatelimit  - today() <=  " +
               days.Text() + u" )";
    }
  } else if (FindOpenCase(k) != nullptr) {
    where += due + u" transactinfo = 2 )";
  }
  return where;
}

std::optional<DeadlineCategory> DeadlineCategoryOf(std::u16string_view key,
                                                   const LookAhead& days) {
  if (days.off()) return std::nullopt;
  const std::u16string k = pb::Lower(key);
  if (k == kMlpRecheck) {
    if (!days.has_days()) return std::nullopt;
    return DeadlineCategory{u" nextcensordate  <= relativedate(today() , " + days.Text() +
                                u")  and nextcensordate > today() ",
                            S(kMlpCaption)};
  }
  if (k == kPubAffair) {
    if (!days.has_days()) return std::nullopt;
    // The SQL condition solved for acceptdate. With 7 days and a limit of 15 it asks for
    // acceptance at least 8 days ago, which leaves 7 days or fewer.
    return DeadlineCategory{u" transactinfo = '2' and acceptdate  <= relativedate(today() , " +
                                days.Text() + u" - promisedatelimit )",
                            S(kPubCaption)};
  }
  if (const OpenCase* c = FindOpenCase(k)) {
    return DeadlineCategory{u" transactinfo = '2' ", S(c->caption)};
  }
  return std::nullopt;
}

// The state is compared as quoted text here, while the SQL conditions compare issave with plain
// numbers.
std::u16string StateCategoryFilter(std::u16string_view state_column, std::u16string_view state) {
  return S(state_column) + u"='" + S(state) + u"'";
}

// State 8 is taken without any due condition, whereas PendingSelectionCondition takes it only for
// an affair that is due.
std::u16string DrillDownStateCondition(std::u16string_view table) {
  return u"( " + S(table) + u".issave in ( 1,2,3,8 ) ";
}

}  // namespace quality
