// Value: a typed, nullable runtime value.
//
// The accessors are deliberately forgiving in release builds (a wrong kind reads as the
// type's zero) because a script that reads a null item must not bring the host down; debug
// builds assert so that such reads are found in tests.
#include "platform/pb/core/value.h"

#include <cassert>

namespace pb {
namespace {

template <typename T>
const T& Get(const std::variant<std::u16string, std::int32_t, double, Decimal, Date, DateTime,
                                bool>& v,
             bool null) {
  static const T kZero{};
  const T* p = std::get_if<T>(&v);
  assert(p != nullptr && !null);
  if (p == nullptr || null) return kZero;
  return *p;
}

}  // namespace

Value Value::Null(Kind kind) {
  Value v;
  v.kind_ = kind;
  v.null_ = true;
  switch (kind) {  // keep the storage of the kind, so that a later read of a null is harmless
    case Kind::Text: v.v_ = std::u16string(); break;
    case Kind::Long: v.v_ = std::int32_t{0}; break;
    case Kind::Number: v.v_ = 0.0; break;
    case Kind::Decimal: v.v_ = pb::Decimal(); break;
    case Kind::Date: v.v_ = pb::Date(); break;
    case Kind::DateTime: v.v_ = pb::DateTime(); break;
    case Kind::Boolean: v.v_ = false; break;
  }
  return v;
}

Value Value::Text(std::u16string v) { return Value(Kind::Text, std::move(v)); }
Value Value::Long(std::int32_t v) { return Value(Kind::Long, v); }
Value Value::Number(double v) { return Value(Kind::Number, v); }
Value Value::Dec(pb::Decimal v) { return Value(Kind::Decimal, v); }
Value Value::FromDate(pb::Date v) { return Value(Kind::Date, v); }
Value Value::FromDateTime(pb::DateTime v) { return Value(Kind::DateTime, v); }
Value Value::Bool(bool v) { return Value(Kind::Boolean, v); }

const std::u16string& Value::text() const { return Get<std::u16string>(v_, null_); }
std::int32_t Value::long_value() const { return Get<std::int32_t>(v_, null_); }
double Value::number() const { return Get<double>(v_, null_); }
const pb::Decimal& Value::decimal() const { return Get<pb::Decimal>(v_, null_); }
pb::Date Value::date() const { return Get<pb::Date>(v_, null_); }
pb::DateTime Value::datetime() const { return Get<pb::DateTime>(v_, null_); }
bool Value::boolean() const { return Get<bool>(v_, null_); }

double Value::AsDouble() const {
  if (null_) return 0;
  switch (kind_) {
    case Kind::Long: return std::get<std::int32_t>(v_);
    case Kind::Number: return std::get<double>(v_);
    case Kind::Decimal: return std::get<pb::Decimal>(v_).ToDouble();
    default: return 0;
  }
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind_ != b.kind_ || a.null_ != b.null_) return false;
  if (a.null_) return true;
  return a.v_ == b.v_;
}

std::u16string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Text: return u"string";
    case Kind::Long: return u"long";
    case Kind::Number: return u"number";
    case Kind::Decimal: return u"decimal";
    case Kind::Date: return u"date";
    case Kind::DateTime: return u"datetime";
    case Kind::Boolean: return u"boolean";
  }
  return u"string";
}

}  // namespace pb
