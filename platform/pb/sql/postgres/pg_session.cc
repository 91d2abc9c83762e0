// The PostgreSQL backend (see pg_session.h).
#include "platform/pb/sql/postgres/pg_session.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pb/core/clock.h"
#include "platform/pb/sql/postgres/pg_dialect.h"
#include "platform/pb/sql/sql_backend.h"
#include "platform/pb/sql/sql_values.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

// The cache holds the statements of a session's fixed texts; texts built without end must not
// grow it (and the server's list of prepared statements) without end.
constexpr std::size_t kCacheLimit = 256;

constexpr const char* kSavepoint = "SAVEPOINT dorvex_statement";
constexpr const char* kRelease = "RELEASE SAVEPOINT dorvex_statement";
constexpr const char* kUndo =
    "ROLLBACK TO SAVEPOINT dorvex_statement; RELEASE SAVEPOINT dorvex_statement";

std::u16string U16(std::string_view s) { return Utf8ToUtf16(s); }

// libpq's messages end with a newline and may run over several lines.
std::string OneLine(const char* msg) {
  std::string s;
  bool blank = false;  // within a run of blanks that holds a line break
  for (const char* p = msg ? msg : ""; *p; ++p) {
    const char c = *p;
    if (c == '\n' || c == '\r' || c == '\t' || (c == ' ' && blank)) {
      blank = true;
      continue;
    }
    if (blank && !s.empty()) s += ' ';
    blank = false;
    s += c;
  }
  return s;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The password a connection text carries, if any.
std::string PasswordOf(std::string_view text) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(std::string(text).c_str(), &err);
  PQfreemem(err);
  if (!opts) return {};
  std::string password;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (std::strcmp(o->keyword, "password") == 0 && o->val) password = o->val;
  }
  PQconninfoFree(opts);
  return password;
}

// Replaces every occurrence of `secret` in `s`.
std::string Scrub(std::string s, const std::string& secret) {
  if (secret.empty()) return s;
  for (std::size_t p = s.find(secret); p != std::string::npos; p = s.find(secret, p + 3))
    s.replace(p, secret.size(), "***");
  return s;
}

}  // namespace

void PgResultDeleter::operator()(pg_result* r) const { PQclear(r); }

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLibpqKeyword(std::string_view key) {
  PQconninfoOption* defaults = PQconndefaults();
  bool known = false;
  for (PQconninfoOption* o = defaults; o && o->keyword; ++o)
    if (key == o->keyword) known = true;
  PQconninfoFree(defaults);
  return known;
}

// key=value words read as libpq reads them (blanks around '=', a value in single quotes with
// backslash escapes, or up to the next blank): the keys read, and what stops the reading, in
// words that quote nothing of a value. A key is letters, digits and '_'.
struct Words {
  std::vector<std::string> keys;
  std::string problem;  // "" when the whole text is such words
};

Words ReadWords(std::string_view s) {
  Words w;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) break;
    const std::size_t key = i;
    while (i < s.size() && IsKeyChar(s[i])) ++i;
    const std::size_t key_end = i;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (key_end == key || i >= s.size() || s[i] != '=') {
      w.problem = "a word in it is not key=value";
      break;
    }
    w.keys.emplace_back(s.substr(key, key_end - key));
    ++i;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size() && s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      if (i >= s.size()) {
        w.problem = "the value of " + w.keys.back() + " opens a quote it does not close";
        break;
      }
      ++i;  // the closing quote
    } else {
      for (; i < s.size() && !IsBlank(s[i]); ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
    }
  }
  return w;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Why libpq cannot read a postgresql:// address, in words that quote nothing of it but the name
// of a parameter.
std::string AddressProblem(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || HexDigit(s[i + 1]) < 0 || HexDigit(s[i + 2]) < 0)
      return "a '%' in it is not followed by two hexadecimal digits";
    if (s[i + 1] == '0' && s[i + 2] == '0') return "it holds the percent code of a NUL";
  }
  const std::size_t auth = s.find("//") + 2;
  std::size_t end = s.find_first_of("/?", auth);
  if (end == std::string_view::npos) end = s.size();
  const std::size_t at = s.rfind('@', end);
  const std::size_t hosts = at != std::string_view::npos && at >= auth ? at + 1 : auth;
  const std::size_t open = s.find('[', hosts);
  if (open != std::string_view::npos && open < s.size()) {
    const std::size_t close = s.find(']', open);
    if (close == std::string_view::npos) return "a host in '[' has no closing ']'";
  }
  if (const std::size_t query = s.find('?', auth); query != std::string_view::npos) {
    for (std::size_t p = query + 1; p < s.size();) {
      std::size_t next = s.find('&', p);
      if (next == std::string_view::npos) next = s.size();
      const std::string_view param = s.substr(p, next - p);
      const std::size_t eq = param.find('=');
      if (eq == std::string_view::npos) return "a parameter after '?' has no '='";
      const std::string_view key = param.substr(0, eq);
      const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), IsKeyChar);
      if (plain && !IsLibpqKeyword(key) && key != "ssl")
        return "it has the unknown parameter '" + std::string(key) + "'";
      p = next + 1;
    }
  }
  return "libpq cannot read it";
}

// Why libpq cannot read key=value words, as AddressProblem does.
std::string WordsProblem(std::string_view s) {
  const Words w = ReadWords(s);
  if (!w.problem.empty()) return w.problem;
  for (const std::string& key : w.keys)
    if (!IsLibpqKeyword(key)) return "it has the unknown key '" + key + "'";
  return "libpq cannot read it";
}

bool IsAddress(std::string_view text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

// "" when libpq reads `text`; else why not, in our own words: libpq's messages quote the text
// around what it could not read, which may be the password.
std::string UnreadableProblem(const std::string& text) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(text.c_str(), &err);
  PQfreemem(err);
  if (opts) {
    PQconninfoFree(opts);
    return "";
  }
  return IsAddress(text) ? AddressProblem(text) : WordsProblem(text);
}

}  // namespace

bool IsPostgresConnectionText(std::string_view text) {
  if (IsAddress(text)) return true;
  // key=value words: the first word must be one of libpq's keywords, so that a file named
  // "a=b.db" stays a file; several of them are a connection text whatever their keys, so that a
  // misspelt key ("hots=db dbname=office") is named as one rather than taken for a file name.
  const Words w = ReadWords(text);
  if (w.keys.size() >= 2) return true;
  return w.keys.size() == 1 && IsLibpqKeyword(w.keys.front());
}

namespace {

// key=value words read as libpq reads them (blanks around '=', a value in single quotes with
// backslash escapes, or up to the next blank with backslash escapes): every password value is
// replaced where it stands, whatever the quoting made of it.
std::string MaskWords(std::string s) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t key = i;
    while (i < s.size() && s[i] != '=' && !IsBlank(s[i])) ++i;
    const std::string_view name(s.data() + key, i - key);
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size() || s[i] != '=') break;  // libpq refuses the text; nothing more is a value
    ++i;
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t value = i;
    if (i < s.size() && s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      if (i < s.size()) ++i;  // the closing quote
    } else {
      for (; i < s.size() && !IsBlank(s[i]); ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
    }
    if (name == "password" && i > value) {
      s.replace(value, i - value, "***");
      i = value + 3;
    }
  }
  return s;
}

// An address: the password of scheme://user:password@host and every password=... parameter,
// percent-encoded or not.
std::string MaskAddress(std::string s) {
  // The password runs from the first ':' after the scheme to the first '@' before any '/', as
  // libpq reads it: a '?' does not end the credentials, so "u:p?x@h" has the password "p?x".
  const std::size_t auth = s.find("//") + 2;
  const std::size_t at = s.find_first_of("@/", auth);
  if (at != std::string::npos && s[at] == '@') {
    const std::size_t colon = s.find(':', auth);
    if (colon != std::string::npos && colon < at) s.replace(colon + 1, at - colon - 1, "***");
  }
  const std::size_t query = s.find('?', auth);
  if (query == std::string::npos) return s;
  for (std::size_t p = query + 1; p < s.size();) {
    std::size_t next = s.find('&', p);
    if (next == std::string::npos) next = s.size();
    const std::size_t eq = s.find('=', p);
    if (eq != std::string::npos && eq < next &&
        std::string_view(s).substr(p, eq - p) == "password") {
      s.replace(eq + 1, next - eq - 1, "***");
      next = eq + 4;
    }
    p = next + 1;
  }
  return s;
}

}  // namespace

std::string MaskPassword(std::string_view text) {
  const std::string s(text);
  // Where libpq cannot read the text, nobody can say where its password ends.
  if (IsPostgresConnectionText(s) && !UnreadableProblem(s).empty())
    return "(a connection text that cannot be read)";
  return Scrub(IsAddress(s) ? MaskAddress(s) : MaskWords(s), PasswordOf(text));
}

std::unique_ptr<PgSession> PgSession::Open(const std::string& conninfo, SqlStatus& t,
                                           int lock_timeout_ms) {
  // The text is expanded as libpq's own; the words after it fix what the session must be.
  if (const std::string problem = UnreadableProblem(conninfo); !problem.empty()) {
    t.SetError(U16("cannot connect: the connection text cannot be read: " + problem));
    return nullptr;
  }
  const char* keys[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
  const char* values[] = {conninfo.c_str(), "UTF8", "dorvex", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  const std::string secret = PasswordOf(conninfo);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string e = "cannot connect to " + MaskPassword(conninfo) + ": " +
                    OneLine(conn ? PQerrorMessage(conn) : "out of memory");
    t.SetError(U16(Scrub(e, secret)));
    PQfinish(conn);
    return nullptr;
  }
  // The server's notices (a DROP ... IF EXISTS that found nothing) are no concern of the user's.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  std::unique_ptr<PgSession> s(new PgSession(conn));
  // Dates as the runtime reads them, and doubles that read back as the same double. A scan of
  // a large table starts where another session's scan of it is (synchronized scans), so two
  // clerks' UPDATEs of the same rows took them in different orders and deadlocked; from the
  // table's start every clerk takes them in one order, and one waits for the other.
  if (!s->Command(&t,
                  "SET DateStyle = ISO, YMD; SET extra_float_digits = 3; "
                  "SET standard_conforming_strings = on; SET synchronize_seqscans = off") ||
      !s->SetLockTimeout(t, lock_timeout_ms))
    return nullptr;
  return s;
}

PgSession::~PgSession() { PQfinish(conn_); }

bool PgSession::SetLockTimeout(SqlStatus& t, int milliseconds) {
  // The server reads 0 as "wait for ever"; the embedded database as "do not wait".
  const std::string sql =
      "SET lock_timeout = " + std::to_string(milliseconds > 0 ? milliseconds : 1);
  return Command(&t, sql.c_str());
}

bool PgSession::Lost() const { return PQstatus(conn_) != CONNECTION_OK; }

bool PgSession::InTransaction() const {
  const PGTransactionStatusType st = PQtransactionStatus(conn_);
  return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

void PgSession::SetServerError(SqlStatus& t, const pg_result* r) {
  const char* msg = r ? PQresultErrorMessage(r) : nullptr;
  if (!msg || !*msg) msg = PQerrorMessage(conn_);
  std::string text = OneLine(msg);
  if (text.empty()) text = "database error";
  if (PQstatus(conn_) != CONNECTION_OK) text = "the connection to the server is lost: " + text;
  int code = -1;
  last_state_.clear();
  if (r) {
    // SQLSTATE's class and subclass as a number where it has one (23505 for a unique key).
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && std::strspn(state, "0123456789") == std::strlen(state)) code = std::atoi(state);
    if (state) last_state_ = state;
  }
  t.SetError(U16(text), code);
}

bool PgSession::Command(SqlStatus* t, const char* sql) {
  PgResultPtr r(PQexec(conn_, sql));
  if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) return true;
  if (t) SetServerError(*t, r.get());
  return false;
}

bool PgSession::EnsureTransaction(SqlStatus& t) {
  const PGTransactionStatusType st = PQtransactionStatus(conn_);
  if (st == PQTRANS_INTRANS) return true;
  if (st == PQTRANS_INERROR) {
    // Never left so by this backend; a failure elsewhere gets the same cure.
    Command(nullptr, "ROLLBACK");
    today_.reset();
  }
  dirty_ = false;
  if (!Command(&t, "BEGIN")) return false;
  if (trace_) trace_("BEGIN", {});
  return true;
}

bool PgSession::SyncToday(SqlStatus& t) {
  const Date today = Today();
  if (today_ == today.jdn) return true;
  int y = 0, m = 0, d = 0;
  today.ToYmd(y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  const char* values[] = {text};
  PgResultPtr r(PQexecParams(conn_, "SELECT set_config('dorvex.today', $1, false)", 1, nullptr,
                             values, nullptr, nullptr, 0));
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    SetServerError(t, r.get());
    return false;
  }
  today_ = today.jdn;
  return true;
}

template <typename Body>
PgResultPtr PgSession::Protected(SqlStatus& t, Body body, bool guard) {
  // A deadlock victim or a serialization failure is the server's advice to try again: after the
  // cleanup below the statement has had no effect, and the other session can go on.
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    const bool in_transaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    const bool savepoint = guard && dirty_ && in_transaction;
    if (savepoint && !Command(&t, kSavepoint)) return nullptr;
    last_state_.clear();
    PgResultPtr r = body();
    if (r) {
      if (savepoint && !Command(&t, kRelease)) return nullptr;
      return r;
    }
    const bool again = attempt < kAttempts && (last_state_ == "40P01" || last_state_ == "40001");
    // t holds the statement's error; the cleanup below must not replace it.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      if (savepoint) {
        Command(nullptr, kUndo);
      } else {
        // Nothing was changed in it: ending it loses nothing, and the next statement begins
        // anew.
        Command(nullptr, "ROLLBACK");
        dirty_ = false;
        today_.reset();
      }
    } else if (savepoint) {
      Command(nullptr, kRelease);
    }
    if (!again) return nullptr;
    // The transaction the statement ran in is begun again where it was ended, with the day.
    if (in_transaction && !savepoint && !EnsureTransaction(t)) return nullptr;
    if (!SyncToday(t)) return nullptr;
  }
}

const PgSession::Cached* PgSession::Statement(SqlStatus& t, std::u16string_view sql,
                                              const std::vector<PgParam>& params) {
  std::string key = Utf16ToUtf8(sql);
  key += '\0';
  for (const PgParam& p : params) key += std::to_string(p.type) + ",";
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;

  std::string why;
  const std::optional<PgStatementText> text = ToPostgres(sql, &why);
  if (!text) {
    t.SetError(U16(why));
    return nullptr;
  }
  if (text->names.size() != params.size()) {
    t.SetError(U16("the statement has " + std::to_string(text->names.size()) + " parameters, " +
                   std::to_string(params.size()) + " values were given"));
    return nullptr;
  }
  if (cache_.size() >= kCacheLimit) {
    for (const auto& [k, c] : cache_) Deallocate(c.name);
    cache_.clear();
  }
  Cached c;
  c.name = "dorvex_" + std::to_string(++next_name_);
  c.params = static_cast<int>(params.size());
  c.verb = VerbOf(sql);
  c.may_write = text->may_write;
  c.sql = text->sql;
  std::vector<Oid> types;
  for (const PgParam& p : params) types.push_back(p.type);
  PgResultPtr d = PrepareDescribed(t, c.name, text->sql, c.params, types.data());
  if (!d) return nullptr;
  c.returns_rows = PQnfields(d.get()) > 0;
  return &cache_.emplace(std::move(key), std::move(c)).first->second;
}

namespace {

// The host values in their parameter form; false with the error on t.
bool Params(SqlStatus& t, std::span<const Value> host, std::vector<PgParam>& out,
            const char* what) {
  out.resize(host.size());
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (!ToPgParam(host[i], out[i])) {
      t.SetError(
          U16(std::string(what) + " " + std::to_string(i + 1) + " is not well-formed UTF-16"));
      return false;
    }
  }
  return true;
}

PgResultPtr ExecCached(pg_conn* conn, const std::string& name, const std::vector<PgParam>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const PgParam& p : params) values.push_back(p.null ? nullptr : p.text.c_str());
  return PgResultPtr(PQexecPrepared(conn, name.c_str(), static_cast<int>(values.size()),
                                    values.data(), nullptr, nullptr, 0));
}

bool ResultOk(const pg_result* r) {
  const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

}  // namespace

bool PgSession::Writes(const Cached& c) {
  return c.verb != Verb::kOther || c.may_write || !c.returns_rows;
}

PgResultPtr PgSession::Run(SqlStatus& t, std::u16string_view sql, std::span<const Value> host,
                           const std::function<bool(const Cached&)>& check, const Cached** which) {
  std::vector<PgParam> params;
  if (!Params(t, host, params, "host variable")) return nullptr;
  if (!SyncToday(t)) return nullptr;
  const Cached* c = nullptr;
  // Outside a transaction the statement is prepared first, so that what it does decides whether
  // one begins: a read runs where it is, as on the embedded backend.
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
    c = Statement(t, sql, params);
    if (!c || (check && !check(*c))) return nullptr;
    if (Writes(*c) && !EnsureTransaction(t)) return nullptr;
  } else if (!EnsureTransaction(t)) {
    return nullptr;
  }
  // A script's own SAVEPOINT, RELEASE or ROLLBACK TO runs as written: inside a savepoint of the
  // backend's, releasing that one would release the script's too.
  const bool guard = VerbOf(sql) != Verb::kSavepoint;
  auto body = [&]() -> PgResultPtr {
    if (!c) {
      c = Statement(t, sql, params);
      if (!c || (check && !check(*c))) return nullptr;
    }
    PgResultPtr res = ExecCached(conn_, c->name, params);
    if (!ResultOk(res.get())) {
      SetServerError(t, res.get());
      return nullptr;
    }
    return res;
  };
  PgResultPtr r = Protected(t, body, guard);
  if (r && Writes(*c)) dirty_ = true;
  if (r && trace_) trace_(c->sql, params);
  if (which) *which = c;
  return r;
}

std::int32_t PgSession::Execute(SqlStatus& t, std::u16string_view sql,
                                std::span<const Value> host) {
  const Verb verb = VerbOf(sql);
  switch (verb) {
    case Verb::kCommit: return End(t, true);
    case Verb::kRollback: return End(t, false);
    case Verb::kBegin:
      if (!EnsureTransaction(t)) return t.SQLCode;
      t.SetOk();
      return 0;
    default: break;
  }
  const Cached* c = nullptr;
  PgResultPtr r = Run(t, sql, host, nullptr, &c);
  if (!r) return t.SQLCode;
  if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
    const int rows = PQntuples(r.get());
    t.SetOk(rows > 0 ? 0 : 100, rows > 0 ? 1 : 0);
  } else if (verb == Verb::kChange) {
    const int changes = std::atoi(PQcmdTuples(r.get()));
    t.SetOk(changes == 0 ? 100 : 0, changes);
  } else {
    t.SetOk();
  }
  return t.SQLCode;
}

std::int32_t PgSession::SelectInto(SqlStatus& t, std::u16string_view sql,
                                   std::span<const Value> host, std::span<Value* const> targets) {
  for (Value* v : targets) {
    if (!v) {
      t.SetError(u"missing INTO variable");
      return t.SQLCode;
    }
  }
  // The shape is checked on the prepared statement before it runs: a text that writes must not
  // have written by the time it is refused.
  PgResultPtr r = Run(t, sql, host, [&](const Cached& c) {
    if (c.returns_rows && !c.may_write && c.verb == Verb::kOther) return true;
    t.SetError(u"SELECT INTO needs a statement that selects");
    return false;
  });
  if (!r) return t.SQLCode;
  const int columns = PQnfields(r.get());
  if (columns != static_cast<int>(targets.size())) {
    t.SetError(U16("the statement selects " + std::to_string(columns) + " columns into " +
                   std::to_string(targets.size()) + " variables"));
    return t.SQLCode;
  }
  const int rows = PQntuples(r.get());
  if (rows == 0) {
    t.SetOk(100, 0);
    return 100;
  }
  if (rows > 1) {
    t.SetError(u"SELECT INTO returned more than one row");
    return t.SQLCode;
  }
  std::vector<Value> row;
  row.reserve(columns);
  for (int i = 0; i < columns; ++i) {
    std::optional<Value> v =
        ReadPgCell(PQgetvalue(r.get(), 0, i), PQgetlength(r.get(), 0, i),
                   PQgetisnull(r.get(), 0, i) != 0, PQftype(r.get(), i), targets[i]->kind());
    if (!v) {
      t.SetError(U16("column " + std::to_string(i + 1) + " cannot be read as " +
                     Utf16ToUtf8(KindName(targets[i]->kind()))));
      return t.SQLCode;
    }
    row.push_back(std::move(*v));
  }
  for (int i = 0; i < columns; ++i) *targets[i] = std::move(row[i]);
  t.SetOk(0, 1);
  return 0;
}

std::int32_t PgSession::End(SqlStatus& t, bool commit) {
  const PGTransactionStatusType st = PQtransactionStatus(conn_);
  if (st == PQTRANS_IDLE) {
    t.SetOk();
    return 0;
  }
  dirty_ = false;
  PgResultPtr r(PQexec(conn_, commit ? "COMMIT" : "ROLLBACK"));
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
    today_.reset();
    SetServerError(t, r.get());
    return t.SQLCode;
  }
  if (!commit || std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0) today_.reset();
  if (commit && std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0) {
    t.SetError(u"the server rolled the transaction back instead of committing it");
    return t.SQLCode;
  }
  if (trace_) trace_(commit ? "COMMIT" : "ROLLBACK", {});
  t.SetOk();
  return 0;
}

void PgSession::Finish() {
  if (!InTransaction()) return;
  PgResultPtr r(PQexec(conn_, "COMMIT"));
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) Command(nullptr, "ROLLBACK");
}

std::optional<PgRows> PgSession::Query(SqlStatus& t, std::u16string_view sql,
                                       std::span<const Value> args) {
  for (const Value& v : args) {
    if (v.kind() == Kind::Text && !v.is_null() && !IsWellFormedUtf16(v.text())) {
      t.SetError(u"a retrieval argument is not well-formed UTF-16");
      return std::nullopt;
    }
  }
  // The server runs a retrieval read only and refuses what no reading of its text tells writes:
  // nextval(), a function that writes, EXPLAIN ANALYZE of a change. In a transaction a savepoint
  // of its own holds the setting and ends it; outside one the session's default covers the
  // statement's own transaction. The day is set first: a setting made inside the savepoint
  // would be undone with it.
  if (!SyncToday(t)) return std::nullopt;
  const bool in_transaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  if (!Command(&t, in_transaction ? "SAVEPOINT dorvex_read; SET LOCAL transaction_read_only = on"
                                  : "SET default_transaction_read_only = on")) {
    return std::nullopt;
  }
  PgResultPtr r = Run(t, sql, args, [&](const Cached& c) {
    if (c.returns_rows && !c.may_write && c.verb == Verb::kOther) return true;
    t.SetError(u"a retrieval runs only a read-only query");
    return false;
  });
  if (!in_transaction) {
    Command(nullptr, "SET default_transaction_read_only = off");
  } else if (PQtransactionStatus(conn_) != PQTRANS_IDLE &&
             !Command(nullptr,
                      "ROLLBACK TO SAVEPOINT dorvex_read; RELEASE SAVEPOINT dorvex_read")) {
    // The savepoint went with a transaction that had changed nothing and was begun again for
    // another try (Protected): the new one holds nothing either.
    Command(nullptr, "ROLLBACK");
    dirty_ = false;
    today_.reset();
  }
  if (!r) return std::nullopt;
  PgRows rows;
  rows.rows = PQntuples(r.get());
  rows.result = std::move(r);
  t.SetOk();
  return rows;
}

std::optional<std::vector<std::u16string>> PgSession::ParameterNames(SqlStatus& t,
                                                                     std::u16string_view sql) {
  std::string why;
  const std::optional<PgStatementText> text = ToPostgres(sql, &why);
  if (!text) {
    t.SetError(U16(why));
    return std::nullopt;
  }
  std::vector<std::u16string> names;
  for (const std::u16string& n : text->names) names.push_back(n.empty() ? u"?" : u":" + n);
  return names;
}

std::optional<PgSession::Prepared> PgSession::PrepareNamed(SqlStatus& t, std::u16string_view sql) {
  std::string why;
  const std::optional<PgStatementText> text = ToPostgres(sql, &why);
  if (!text) {
    t.SetError(U16(why));
    return std::nullopt;
  }
  Prepared p;
  p.name = "dorvex_dynamic_" + std::to_string(++next_name_);
  PgResultPtr d = Protected(t, [&] { return PrepareDescribed(t, p.name, text->sql, 0, nullptr); });
  if (!d) return std::nullopt;
  p.inputs = PQnparams(d.get());
  for (int i = 0; i < PQnfields(d.get()); ++i) p.outputs.push_back(PQftype(d.get(), i));
  p.writes = text->may_write || p.outputs.empty() || VerbOf(sql) != Verb::kOther;
  p.sql = text->sql;
  return p;
}

PgResultPtr PgSession::RunNamed(SqlStatus& t, const Prepared& p) {
  if (!SyncToday(t)) return nullptr;
  if ((p.writes || PQtransactionStatus(conn_) != PQTRANS_IDLE) && !EnsureTransaction(t))
    return nullptr;
  PgResultPtr r = Protected(t, [&]() -> PgResultPtr {
    PgResultPtr res(PQexecPrepared(conn_, p.name.c_str(), 0, nullptr, nullptr, nullptr, 0));
    if (!ResultOk(res.get())) {
      SetServerError(t, res.get());
      return nullptr;
    }
    return res;
  });
  if (r && p.writes) dirty_ = true;
  if (r && trace_) trace_(p.sql, {});
  return r;
}

PgResultPtr PgSession::PrepareDescribed(SqlStatus& t, const std::string& name,
                                        const std::string& sql, int params, const PgOid* types) {
  PgResultPtr r(PQprepare(conn_, name.c_str(), sql.c_str(), params, types));
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
    SetServerError(t, r.get());
    return nullptr;
  }
  PgResultPtr d(PQdescribePrepared(conn_, name.c_str()));
  if (!d || PQresultStatus(d.get()) != PGRES_COMMAND_OK) {
    SetServerError(t, d.get());
    Deallocate(name);
    return nullptr;
  }
  return d;
}

void PgSession::Deallocate(const std::string& name) {
  if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
  Command(nullptr, ("DEALLOCATE " + name).c_str());
}

}  // namespace pb
