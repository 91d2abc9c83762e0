// The query rewrite on any statement and condition: never a crash, and what the escaped copies
// hand to Modify is the statement they meant. The first byte picks the copy; then come the
// statement and the condition.
// - every copy: the escape reads back (ReadTildeEscapes) as the text escaped;
// - SpliceCondition adds the condition and its fixed words, and keeps the statement's text in
//   order around them;
// - the escaped copies: once the statement is a view's table select, their Modify text, where the
//   view takes it, sets the select to the spliced statement, nothing else (a quote or a tilde
//   that ended the value early would make it something else).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pb/dw/dw_describe.h"
#include "platform/pb/dw/dw_format.h"
#include "platform/pb/text/utf.h"
#include "quality/common/query_rewrite.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::u16string& a, const std::u16string& b) {
  const std::string x = pb::Utf16ToUtf8(a), y = pb::Utf16ToUtf8(b);
  std::fprintf(stderr, "%s:\n[%.*s]\n[%.*s]\n", what, static_cast<int>(x.size()), x.data(),
               static_cast<int>(y.size()), y.data());
  std::abort();
}

const pb::DwDefinition& View() {
  static const pb::DwDefinition def = [] {
    pb::DwParseResult r = pb::ParseDefinition(
        "datawindow d_q\nselect \"SELECT a, b FROM t\"\nupdate_table t\ncolumn a\n type long\n"
        " key\ncolumn b\n type char(10)\n");
    if (!r.definition) std::abort();
    return *r.definition;
  }();
  return def;
}

bool Holds(const std::u16string& text, char16_t c) { return text.find(c) != std::u16string::npos; }

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) c = c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
  return s;
}

// The statement is a subsequence of the splice, which is the statement, the condition and the
// splice's own words.
void CheckSplice(const std::u16string& statement, const std::u16string& condition) {
  const std::u16string out = quality::SpliceCondition(statement, condition);
  const std::size_t added = out.size() - statement.size() - condition.size();
  const bool where = Lower(statement).find(u"where ") != std::u16string::npos;
  // " ) and ( " or " where ", then ") " or " ) ".
  const std::size_t first = where ? 9 : 7;
  if (out.size() < statement.size() + condition.size() ||
      (added != first + 2 && added != first + 3)) {
    Fail("the splice adds more than its words", statement, out);
  }
  std::size_t at = 0;
  for (char16_t c : statement) {
    at = out.find(c, at);
    if (at == std::u16string::npos) Fail("the splice loses the statement's text", statement, out);
    ++at;
  }
  // The closing ") " goes behind the first " group by " or " order by " of the statement so far,
  // which may be in the condition or run across its ends.
  const std::u16string lower = Lower(out);
  if (lower.find(u" group by ") == std::u16string::npos &&
      lower.find(u" order by ") == std::u16string::npos &&
      out.find(condition) == std::u16string::npos) {
    Fail("the splice loses the condition", condition, out);
  }
}

void CheckModify(int copy, const std::u16string& select, const std::u16string& condition) {
  pb::DwDefinition def = View();
  if (!pb::ModifyDefinition(def, quality::TableSelectModify(quality::EscapeForModify(select)))
           .empty()) {
    return;  // not a select the view takes
  }
  const bool bare = !Holds(condition, u'\'') && !Holds(condition, u'~');
  std::u16string modify;
  std::u16string expected;
  switch (copy) {
    case 0:
      if (!bare) return;  // the copy takes a condition with nothing to escape
      modify = quality::EscapedRewrite(select, condition);
      expected = quality::SpliceCondition(select, condition);
      break;
    case 1:
      modify = quality::DrillDownRewrite(select, condition);
      expected = quality::SpliceCondition(select, condition);
      break;
    default:
      if (!bare) return;
      modify = quality::PendingSelectionRewrite(select, condition);
      if (Lower(select).find(u"where ") != std::u16string::npos) {
        expected = quality::SpliceCondition(select, condition);
      }
  }
  pb::DwDefinition changed = View();
  if (!pb::ModifyDefinition(changed, modify).empty()) return;
  const std::u16string now = pb::DescribeDefinition(changed, u"DataWindow.Table.Select");
  if (!expected.empty() && now != expected) Fail("Modify set another select", expected, now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int copy = in.ConsumeIntegral<std::uint8_t>() % 5;
  const std::u16string select = pb::Utf8ToUtf16(in.ConsumeRandomLengthString(2048));
  const std::u16string condition = pb::Utf8ToUtf16(in.ConsumeRemainingBytesAsString());
  for (const std::u16string* t : {&select, &condition}) {
    const std::u16string back = pb::ReadTildeEscapes(quality::EscapeForModify(*t));
    if (back != *t) Fail("the escape does not read back", *t, back);
  }
  CheckSplice(select, condition);
  if (copy < 3) {
    CheckModify(copy, select, condition);
  } else if (copy == 3) {
    quality::PlainRewrite(select, condition);
  } else {
    quality::CheckRunPlainRewrite(select, condition);
  }
  return 0;
}
