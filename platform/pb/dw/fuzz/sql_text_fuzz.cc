// The SQL text checks and the connection texts on any input. The first byte picks:
// - even: a statement. IsOneSelect's yes must be SQLite's too: a text it takes for one read-only
//   query that SQLite prepares is read-only to SQLite and leaves nothing after it to run.
// - odd: a connection text. MaskPassword must leave no password that libpq reads in the text:
//   the password libpq reads in the text is neither in the masked text as it stands nor in what
//   libpq reads from the masked text (where the text encodes or escapes it).
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pb/dw/dw_def.h"
#include "platform/pb/sql/postgres/pg_session.h"
#include "platform/pb/sql/sql_verb.h"
#include "platform/pb/text/utf.h"

namespace {

sqlite3* Db() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK ||
        sqlite3_exec(
            d, "create table t(a integer primary key, b text); create view v as select b from t",
            nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::abort();
    }
    return d;
  }();
  return db;
}

void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: [%.*s]\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

void CheckStatement(std::string_view utf8) {
  const std::u16string sql = pb::Utf8ToUtf16(utf8);
  pb::VerbOf(sql);
  if (!pb::IsOneSelect(sql)) return;
  const std::string text = pb::Utf16ToUtf8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(Db(), text.c_str(), static_cast<int>(text.size()), &stmt, &tail) !=
          SQLITE_OK ||
      stmt == nullptr) {
    sqlite3_finalize(stmt);
    return;
  }
  const bool read_only = sqlite3_stmt_readonly(stmt) != 0;
  sqlite3_finalize(stmt);
  if (!read_only) Fail("IsOneSelect takes a writing statement for a query", utf8);
  sqlite3_stmt* next = nullptr;
  const int rc = sqlite3_prepare_v2(Db(), tail, -1, &next, nullptr);
  sqlite3_finalize(next);
  if (rc == SQLITE_OK && next != nullptr) Fail("IsOneSelect lets a second statement through", utf8);
}

// The words libpq reads in a connection text; nullopt when it reads none.
std::optional<std::map<std::string, std::string>> Words(const std::string& text) {
  PQconninfoOption* options = PQconninfoParse(text.c_str(), nullptr);
  if (options == nullptr) return std::nullopt;
  std::map<std::string, std::string> out;
  for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val != nullptr) out[o->keyword] = o->val;
  }
  PQconninfoFree(options);
  return out;
}

void CheckConnection(std::string_view raw) {
  const std::string text(raw.substr(0, raw.find('\0')));
  pb::IsPostgresConnectionText(text);
  const std::string masked = pb::MaskPassword(text);
  auto words = Words(text);
  if (!words || !words->count("password") || (*words)["password"].empty()) return;
  const std::string password = (*words)["password"];
  // Shorter passwords, or stars alone, show up in any text by chance.
  if (password.size() < 4 || password.find_first_not_of('*') == std::string::npos) return;
  if (text.find(password) == text.rfind(password) && masked.find(password) != std::string::npos) {
    Fail("the masked text shows the password", text + " -> " + masked);
  }
  const auto after = Words(masked);
  if (after && after->count("password") &&
      after->at("password").find(password) != std::string::npos) {
    Fail("libpq reads the password in the masked text", text + " -> " + masked);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckStatement(rest);
  } else {
    CheckConnection(rest);
  }
  return 0;
}
