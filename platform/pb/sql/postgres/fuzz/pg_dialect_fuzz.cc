// The PostgreSQL rewriter on any text: never a crash; a rewritten text is UTF-8 without a NUL
// and has no more parameters than the input's marks could stand for. With a server at
// hand (DORVEX_TEST_PG, a connection text) the server prepares each rewritten text and its own
// count of parameters must be the rewriter's.
#include <libpq-fe.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pb/sql/postgres/pg_dialect.h"
#include "platform/pb/text/utf.h"

namespace {

PGconn* Server() {
  static PGconn* conn = []() -> PGconn* {
    const char* text = std::getenv("DORVEX_TEST_PG");
    if (text == nullptr || *text == '\0') return nullptr;
    PGconn* c = PQconnectdb(text);
    if (PQstatus(c) != CONNECTION_OK) {
      std::fprintf(stderr, "no server: %s", PQerrorMessage(c));
      std::abort();
    }
    return c;
  }();
  return conn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::u16string sql = pb::Utf8ToUtf16(in);
  const auto r = pb::ToPostgres(sql);
  if (!r) return 0;
  if (r->sql.find('\0') != std::string::npos) std::abort();
  if (!pb::Utf8ToUtf16Strict(r->sql)) std::abort();
  // A '?' or ':name' is one parameter at most; a "$n" already in the text stands for n of them.
  std::size_t marks = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    marks += sql[i] == u'?' || sql[i] == u':' || sql[i] == u'@';
    if (sql[i] != u'$') continue;
    std::size_t n = 0;
    for (std::size_t k = i + 1; k < sql.size() && k < i + 10 && sql[k] >= u'0' && sql[k] <= u'9';
         ++k) {
      n = n * 10 + (sql[k] - u'0');
    }
    marks += std::max<std::size_t>(n, 1);
  }
  if (r->names.size() > marks) std::abort();
  if (PGconn* c = Server()) {
    PGresult* prepared = PQprepare(c, "", r->sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!ok) return 0;
    PGresult* described = PQdescribePrepared(c, "");
    const int count = PQnparams(described);
    PQclear(described);
    if (count != static_cast<int>(r->names.size())) {
      std::fprintf(stderr, "the server counts %d parameters in %s, the rewriter %zu\n", count,
                   r->sql.c_str(), r->names.size());
      std::abort();
    }
  }
  return 0;
}
