// How the runtime's values travel to and from PostgreSQL: parameters as texts with a declared
// type, results as the texts the server sends (DateStyle ISO).
//
// Parameters carry their type so that the server reads them as the embedded database would: a
// decimal stays a decimal in "? * 100 / ?" instead of being taken for an integer, a date is a
// date. Texts go as "unknown", which the server resolves against what they are compared with,
// as the embedded database's affinities do ('4' against an integer column is 4).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/core/value.h"

namespace pb {

// A type's object id as the server's catalog numbers it (pg_type.oid).
using PgOid = unsigned int;

namespace pg_type {
inline constexpr PgOid kUnknown = 0;
inline constexpr PgOid kBool = 16;
inline constexpr PgOid kInt8 = 20;
inline constexpr PgOid kInt2 = 21;
inline constexpr PgOid kInt4 = 23;
inline constexpr PgOid kText = 25;
inline constexpr PgOid kFloat4 = 700;
inline constexpr PgOid kFloat8 = 701;
inline constexpr PgOid kBpchar = 1042;
inline constexpr PgOid kVarchar = 1043;
inline constexpr PgOid kDate = 1082;
inline constexpr PgOid kTimestamp = 1114;
inline constexpr PgOid kTimestampTz = 1184;
inline constexpr PgOid kNumeric = 1700;
}  // namespace pg_type

struct PgParam {
  PgOid type = pg_type::kUnknown;
  bool null = false;
  std::string text;  // UTF-8; empty for null
};

// The shortest decimal text of a finite double that reads back as the same double.
std::string ShortestText(double d);

// The parameter form of `v`. False for a text that is not well-formed UTF-16.
bool ToPgParam(const Value& v, PgParam& out);

// The kind a result column of type `type` describes (DESCRIBE, a fetched row's nulls).
Kind KindOfPgType(PgOid type);
// The server's name of a type, as a declared type reads ("integer", "text", "date", ...).
std::u16string PgTypeName(PgOid type);

// A result cell (`text`, or null) of type `type` read as `kind`, by the rules of ReadColumn:
// numbers only from numbers, dates only from dates (or a whole number, read as a day number),
// longs within 32 bits. nullopt when it cannot be converted.
std::optional<Value> ReadPgCell(const char* text, int length, bool null, PgOid type, Kind kind);
// A cell as the database holds it: integers as a long when they fit, other numbers as a
// number, decimals as decimals, dates as dates, everything else as a text.
Value StoredPgCell(const char* text, int length, bool null, PgOid type, Kind null_kind);

}  // namespace pb
