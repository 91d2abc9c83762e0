// DataWindow expressions on arbitrary text: compiling must answer (an expression or an error
// inside the text), never crash; a compiled expression must evaluate on every row to a value of
// the kind it announced, and agree with itself between Evaluate and IsTrue.
//
// Input: the expression as UTF-8 (lossily decoded, so every byte string is usable). The schema
// is fixed: one column of each kind, under names the seeds use. The rows hold ordinary values,
// nulls everywhere, and edge values (empty texts, extreme longs, huge numbers, the first and last
// days). The row scribbles over its last text on every call, as the contract allows, so that a
// view held across row reads shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/strings.h"
#include "platform/pb/expr/expr.h"
#include "platform/pb/text/utf.h"

namespace {

struct Column {
  std::u16string_view name;
  pb::Kind kind;
};

constexpr Column kColumns[] = {
    {u"name", pb::Kind::Text},      {u"suit", pb::Kind::Text},       {u"issave", pb::Kind::Text},
    {u"age", pb::Kind::Long},       {u"isshow", pb::Kind::Long},     {u"rowcount", pb::Kind::Number},
    {u"errorcount", pb::Kind::Number}, {u"price", pb::Kind::Decimal}, {u"acceptdate", pb::Kind::Date},
    {u"stamp", pb::Kind::DateTime}, {u"flag", pb::Kind::Boolean},
};
constexpr int kCount = int(std::size(kColumns));

class Schema : public pb::ExprSchema {
 public:
  int FindColumn(std::u16string_view name) const override {
    for (int i = 0; i < kCount; ++i) {
      if (pb::Lower(kColumns[i].name) == pb::Lower(name)) return i;
    }
    return -1;
  }
  pb::Kind ColumnKind(int i) const override { return kColumns[i].kind; }
};

class Row : public pb::ExprRow {
 public:
  Row(std::vector<pb::Value> values, std::int32_t number)
      : values_(std::move(values)), number_(number) {}
  bool IsNull(int i) const override {
    Scribble();
    return At(i, values_[std::size_t(i)].kind()).is_null();
  }
  std::int32_t GetLong(int i) const override {
    Scribble();
    return At(i, pb::Kind::Long).long_value();
  }
  double GetNumber(int i) const override {
    Scribble();
    return At(i, pb::Kind::Number).number();
  }
  std::u16string_view GetText(int i) const override {
    buffer_ = std::make_unique<std::u16string>(At(i, pb::Kind::Text).text());
    return *buffer_;
  }
  pb::Value Get(int i) const override {
    Scribble();
    return At(i, kColumns[i].kind);
  }
  std::int32_t RowNumber() const override { return number_; }

 private:
  // The evaluator must ask for a column in range, by its own kind.
  const pb::Value& At(int i, pb::Kind kind) const {
    if (i < 0 || i >= kCount || kColumns[i].kind != kind) std::abort();
    return values_[std::size_t(i)];
  }
  void Scribble() const {
    if (buffer_) buffer_->assign(buffer_->size(), u'#');
  }
  std::vector<pb::Value> values_;
  std::int32_t number_;
  mutable std::unique_ptr<std::u16string> buffer_;
};

std::vector<Row> MakeRows() {
  using pb::Value;
  std::vector<Row> rows;
  rows.emplace_back(
      std::vector<Value>{Value::Text(u"张三"), Value::Text(u"05"), Value::Text(u"1"),
                         Value::Long(14), Value::Long(2), Value::Number(40), Value::Number(3),
                         Value::Dec(*pb::Decimal::Parse(u"12.345")),
                         Value::FromDate(pb::Date::FromYmd(2026, 12, 1)),
                         Value::FromDateTime({pb::Date::FromYmd(2000, 2, 29), 3600'000'000}),
                         Value::Bool(true)},
      1);
  std::vector<Value> nulls;
  for (const Column& c : kColumns) nulls.push_back(Value::Null(c.kind));
  rows.emplace_back(std::move(nulls), 2);
  rows.emplace_back(
      std::vector<Value>{Value::Text(u""), Value::Text(u"   "), Value::Text(u"\U00020000"),
                         Value::Long(std::numeric_limits<std::int32_t>::min()),
                         Value::Long(std::numeric_limits<std::int32_t>::max()),
                         Value::Number(1e300), Value::Number(-0.0),
                         Value::Dec(*pb::Decimal::Parse(u"-9999999999999999999999999999")),
                         Value::FromDate(pb::Date::FromYmd(1, 1, 1)),
                         Value::FromDateTime({pb::Date::FromYmd(9999, 12, 31), 86'399'999'999}),
                         Value::Bool(false)},
      std::numeric_limits<std::int32_t>::max());
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Schema schema;
  static const std::vector<Row> rows = MakeRows();
  const std::u16string text =
      pb::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  pb::ExprError error;
  const std::optional<pb::Expression> e = pb::Expression::Compile(text, schema, &error);
  if (!e) {
    if (error.offset > text.size() || error.message.empty()) std::abort();
    return 0;
  }
  for (const Row& row : rows) {
    const pb::Value v = e->Evaluate(row);
    if (v.kind() != e->ResultKind()) std::abort();
    bool truth = false;
    if (!v.is_null()) {
      switch (v.kind()) {
        case pb::Kind::Boolean: truth = v.boolean(); break;
        case pb::Kind::Long: truth = v.long_value() != 0; break;
        case pb::Kind::Number: truth = v.number() != 0; break;
        case pb::Kind::Decimal: truth = !v.decimal().is_zero(); break;
        default: break;
      }
    }
    if (e->IsTrue(row) != truth) std::abort();
    // Evaluation is a function of the row.
    if (!(e->Evaluate(row) == v)) std::abort();
  }
  return 0;
}
