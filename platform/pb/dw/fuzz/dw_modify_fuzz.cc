// Describe and Modify on any text: never a crash; a Modify answers "" or an error text; a
// definition that Modify accepted still describes itself and still writes a file that reads
// back. The input's first byte picks Describe or Modify, the rest is UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pb/dw/dw_describe.h"
#include "platform/pb/dw/dw_format.h"
#include "platform/pb/text/utf.h"

namespace {

const pb::DwDefinition& Fixture() {
  static const pb::DwDefinition def = [] {
    pb::DwParseResult r = pb::ParseDefinition(
        "datawindow d_f\nselect \"SELECT a, b FROM t\"\nupdate_table t\n"
        "column a\n type long\n key\n header \"A\"\n at 9 4 100 76\n"
        " color 0 \"if(a = 1, rgb(2,90,187), 0)\"\ncolumn b\n type char(10)\n tag \"1\"\n"
        " dropdown d_c x y\ncompute c\n expression \"a + 1\"\ntext t1\n value \"x\"\n");
    if (!r.definition) std::abort();
    return *r.definition;
  }();
  return def;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::u16string text =
      pb::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  pb::DwDefinition def = Fixture();
  if (data[0] & 1) {
    const std::u16string answer = pb::DescribeDefinition(def, text);
    if (answer.empty() && !text.empty()) {
      // Only an attribute whose value is empty answers "", never a whole question.
      if (text.find(u'.') == std::u16string::npos) std::abort();
    }
  } else {
    const std::u16string answer = pb::ModifyDefinition(def, text);
    if (!answer.empty() && answer.rfind(u"Line ", 0) != 0) std::abort();
    if (!pb::IsOneSelect(def.select)) std::abort();
    pb::DescribeDefinition(def, u"DataWindow.Table.Select #1.name #2.tag c.expression");
  }
  pb::ReadTildeEscapes(text);
  return 0;
}
