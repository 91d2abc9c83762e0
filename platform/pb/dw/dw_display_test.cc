// Display formats: one line per (value, format, text shown).
#include "platform/pb/dw/dw_display.h"

#include <gtest/gtest.h>

#include "platform/pb/text/utf.h"

namespace pb {
namespace {

TEST(DwDisplay, Formats) {
  struct Case {
    Value v;
    const char16_t* format;
    const char16_t* shown;
  } cases[] = {
      {Value::Number(-0.2), u"0.00%", u"-20.00%"},
      {Value::Number(0.5), u"0.00%", u"50.00%"},
      {Value::Number(2.0 / 3.0), u"0.00%", u"66.67%"},
      {Value::Long(0), u"0.00%", u"0.00%"},
      {Value::Number(0.00125), u"0.00%", u"0.13%"},
      {Value::Number(1.005), u"0.00", u"1.01"},
      {Value::Number(-1.005), u"0.00", u"-1.01"},
      {Value::Long(1234567), u"#,##0", u"1,234,567"},
      {Value::Number(1234.5), u"#,##0.00", u"1,234.50"},
      {Value::Number(0.5), u"#.00", u".50"},
      {Value::Number(-3), u"0;(0)", u"(3)"},
      {Value::Number(3), u"0;(0)", u"3"},
      {Value::Number(12.5), u"[GENERAL]", u"12.5"},
      {Value::Number(12.5), u"", u"12.5"},
      {Value::Long(7), u"[general]", u"7"},
      {Value::Null(Kind::Number), u"0.00%", u""},
      {Value::Text(u"第3批"), u"[GENERAL]", u"第3批"},
      {Value::Text(u"abc"), u"@", u"abc"},
      {Value::FromDate(Date::FromYmd(2024, 3, 9)), u"yyyy-mm-dd", u"2024-03-09"},
      {Value::FromDate(Date::FromYmd(2024, 3, 9)), u"yyyy年mm月dd日", u"2024年03月09日"},
      {Value::FromDateTime(DateTime{Date::FromYmd(2024, 3, 9), (13 * 3600 + 5 * 60 + 7) * 1000000LL}),
       u"yy/mm/dd hh:mm:ss", u"24/03/09 13:05:07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(FormatForDisplay(c.v, c.format)), Utf16ToUtf8(c.shown))
        << Utf16ToUtf8(c.format);
}

}  // namespace
}  // namespace pb
