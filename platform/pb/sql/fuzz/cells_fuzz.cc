// Cell decoding of both backends on any cell: never a crash, and a value read from a cell
// travels back unchanged. The first byte picks the backend and the storage, the second the kind
// asked for, the rest is the cell.
// - PostgreSQL: the cell's text under one of the server's types (ReadPgCell, StoredPgCell); a
//   value read goes out as a parameter (ToPgParam) and reads back from that text as itself.
// - SQLite: the cell as TEXT, INTEGER, REAL or BLOB (ReadColumn, DateOfSqlValue,
//   ParseSqlDateTime); a value read is bound (BindValue) and reads back as itself.
#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/core/strings.h"
#include "platform/pb/core/value.h"
#include "platform/pb/sql/postgres/pg_values.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/sql/sql_values.h"
#include "platform/pb/sql/sqlite/sqlite_values.h"
#include "platform/pb/text/utf.h"

namespace {

using pb::Kind;
using pb::Value;

constexpr Kind kKinds[] = {Kind::Text, Kind::Long,     Kind::Number, Kind::Decimal,
                           Kind::Date, Kind::DateTime, Kind::Boolean};
constexpr pb::PgOid kTypes[] = {
    pb::pg_type::kUnknown,     pb::pg_type::kBool,    pb::pg_type::kInt8,   pb::pg_type::kInt2,
    pb::pg_type::kInt4,        pb::pg_type::kText,    pb::pg_type::kFloat4, pb::pg_type::kFloat8,
    pb::pg_type::kBpchar,      pb::pg_type::kVarchar, pb::pg_type::kDate,   pb::pg_type::kTimestamp,
    pb::pg_type::kTimestampTz, pb::pg_type::kNumeric, 17 /* bytea */,       114 /* json */};

bool Same(const Value& a, const Value& b) {
  if (a == b) return true;
  return a.kind() == Kind::Number && b.kind() == Kind::Number && !a.is_null() && !b.is_null() &&
         std::isnan(a.number()) && std::isnan(b.number());
}

[[noreturn]] void Fail(const char* what, std::string_view cell, const std::string& detail) {
  std::fprintf(stderr, "%s: [%.*s] %s\n", what, static_cast<int>(cell.size()), cell.data(),
               detail.c_str());
  std::abort();
}

std::string Shown(const Value& v) {
  if (v.is_null()) return "null";
  if (v.kind() == Kind::Text) return pb::Utf16ToUtf8(v.text());
  return pb::Utf16ToUtf8(pb::StringOf(v));
}

void CheckPostgres(pb::PgOid type, Kind kind, std::string_view cell) {
  const int length = static_cast<int>(cell.size());
  pb::StoredPgCell(cell.data(), length, false, type, kind);
  pb::StoredPgCell(nullptr, 0, true, type, kind);
  const std::optional<Value> v = pb::ReadPgCell(cell.data(), length, false, type, kind);
  if (!v || v->is_null()) return;
  if (v->kind() != kind) Fail("a cell read as another kind", cell, Shown(*v));
  pb::PgParam p;
  if (!pb::ToPgParam(*v, p)) Fail("a value read has no parameter form", cell, Shown(*v));
  // A text parameter goes as "unknown"; the server sends it back as a text.
  const pb::PgOid back_type = p.type == pb::pg_type::kUnknown ? pb::pg_type::kText : p.type;
  const std::optional<Value> again =
      pb::ReadPgCell(p.text.data(), static_cast<int>(p.text.size()), false, back_type, kind);
  if (!again || !Same(*again, *v)) {
    Fail("a value does not read back from its parameter", cell,
         Shown(*v) + " -> [" + p.text + "] -> " + (again ? Shown(*again) : "nothing"));
  }
}

sqlite3* Db() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK) std::abort();
    return d;
  }();
  return db;
}

std::optional<Value> ReadBack(const Value& v, Kind kind) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Db(), "select ?1", -1, &stmt, nullptr) != SQLITE_OK) std::abort();
  std::optional<Value> out;
  if (pb::BindValue(stmt, 1, v) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    out = pb::ReadColumn(stmt, 0, kind);
  }
  sqlite3_finalize(stmt);
  return out;
}

void CheckSqlite(int storage, Kind kind, std::string_view cell) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Db(), "select ?1", -1, &stmt, nullptr) != SQLITE_OK) std::abort();
  std::int64_t i = 0;
  double d = 0;
  std::memcpy(&i, cell.data(), std::min(cell.size(), sizeof i));
  std::memcpy(&d, cell.data(), std::min(cell.size(), sizeof d));
  switch (storage) {
    case 0:
      sqlite3_bind_text(stmt, 1, cell.data(), static_cast<int>(cell.size()), SQLITE_STATIC);
      break;
    case 1: sqlite3_bind_int64(stmt, 1, i); break;
    case 2: sqlite3_bind_double(stmt, 1, d); break;
    default: sqlite3_bind_blob(stmt, 1, cell.data(), static_cast<int>(cell.size()), SQLITE_STATIC);
  }
  if (sqlite3_step(stmt) != SQLITE_ROW) std::abort();
  pb::DateOfSqlValue(sqlite3_column_value(stmt, 0));
  const std::optional<Value> v = pb::ReadColumn(stmt, 0, kind);
  sqlite3_finalize(stmt);
  if (storage == 0) {
    if (const auto t = pb::ParseSqlDateTime(cell)) {
      const std::string text = pb::FormatSqlDateTime(*t);
      const auto again = pb::ParseSqlDateTime(text);
      if (!again || pb::FormatSqlDateTime(*again) != text) Fail("a datetime text", cell, text);
    }
  }
  if (!v || v->is_null()) return;
  if (v->kind() != kind) Fail("a cell read as another kind", cell, Shown(*v));
  const std::optional<Value> again = ReadBack(*v, kind);
  // A decimal is stored as REAL and read from it to 15 significant digits.
  const bool near =
      kind == Kind::Decimal && again && !again->is_null() && again->kind() == kind &&
      std::fabs(again->AsDouble() - v->AsDouble()) <= 1e-14 * std::fabs(v->AsDouble());
  if (!again || !(Same(*again, *v) || near)) {
    Fail("a value does not read back once bound", cell,
         Shown(*v) + " -> " + (again ? Shown(*again) : "nothing"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Kind kind = kKinds[data[1] % std::size(kKinds)];
  const std::string_view cell(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (data[0] & 0x80) {
    CheckSqlite(data[0] & 3, kind, cell);
  } else {
    CheckPostgres(kTypes[data[0] % std::size(kTypes)], kind, cell);
  }
  return 0;
}
