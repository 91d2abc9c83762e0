// Value: typed nulls, identity and the numeric view.
#include <gtest/gtest.h>

#include "platform/pb/core/value.h"

namespace pb {
namespace {

TEST(PbValue, NullKeepsItsKind) {
  const Kind kinds[] = {Kind::Text, Kind::Long,     Kind::Number, Kind::Decimal,
                        Kind::Date, Kind::DateTime, Kind::Boolean};
  for (const Kind k : kinds) {
    const Value v = Value::Null(k);
    EXPECT_TRUE(v.is_null());
    EXPECT_EQ(v.kind(), k);
    EXPECT_EQ(v, Value::Null(k));
    EXPECT_EQ(v.AsDouble(), 0);
  }
  const Value def;
  EXPECT_TRUE(def.is_null());
  EXPECT_EQ(def.kind(), Kind::Text);
}

TEST(PbValue, IdentityComparesKindNullnessAndValue) {
  EXPECT_EQ(Value::Text(u"a"), Value::Text(u"a"));
  EXPECT_NE(Value::Text(u"a"), Value::Text(u"A"));
  EXPECT_NE(Value::Long(0), Value::Null(Kind::Long));
  EXPECT_NE(Value::Text(u""), Value::Null(Kind::Text));
  EXPECT_NE(Value::Null(Kind::Long), Value::Null(Kind::Number));
  EXPECT_NE(Value::Long(1), Value::Number(1));
  EXPECT_EQ(Value::Dec(*Decimal::Parse(u"1.50")), Value::Dec(*Decimal::Parse(u"1.5")));
  EXPECT_EQ(Value::FromDate(Date{2451545}), Value::FromDate(Date::FromYmd(2000, 1, 1)));
  EXPECT_NE(Value::Bool(true), Value::Bool(false));
}

TEST(PbValue, AccessorsAndNumericView) {
  EXPECT_EQ(Value::Text(u"第1批").text(), u"第1批");
  EXPECT_EQ(Value::Long(-7).long_value(), -7);
  EXPECT_EQ(Value::Number(2.5).number(), 2.5);
  EXPECT_EQ(Value::Dec(*Decimal::Parse(u"66.67")).decimal().ToString(), u"66.67");
  EXPECT_EQ(Value::FromDateTime({Date{5}, 1000}).datetime().micros, 1000);
  EXPECT_TRUE(Value::Bool(true).boolean());
  EXPECT_TRUE(Value::Long(1).is_numeric());
  EXPECT_TRUE(Value::Dec({}).is_numeric());
  EXPECT_FALSE(Value::Text(u"1").is_numeric());
  EXPECT_EQ(Value::Long(3).AsDouble(), 3.0);
  EXPECT_EQ(Value::Dec(*Decimal::Parse(u"0.015")).AsDouble(), 0.015);
  EXPECT_EQ(Value::Text(u"3").AsDouble(), 0.0);
#ifdef NDEBUG
  // Release builds read a null or a wrong kind as the type's zero instead of asserting.
  EXPECT_EQ(Value::Null(Kind::Long).long_value(), 0);
  EXPECT_EQ(Value::Long(5).text(), u"");
#endif
}

TEST(PbValue, KindNames) {
  EXPECT_EQ(KindName(Kind::Text), u"string");
  EXPECT_EQ(KindName(Kind::Long), u"long");
  EXPECT_EQ(KindName(Kind::Number), u"number");
  EXPECT_EQ(KindName(Kind::Decimal), u"decimal");
  EXPECT_EQ(KindName(Kind::Date), u"date");
  EXPECT_EQ(KindName(Kind::DateTime), u"datetime");
  EXPECT_EQ(KindName(Kind::Boolean), u"boolean");
}

}  // namespace
}  // namespace pb
