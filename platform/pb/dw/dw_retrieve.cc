// Retrieve and Update of the DataWindow engine.
//
// Retrieve has the query write each row straight into the typed store (texts as UTF-8 widened
// into the arena, integers and reals without a Value in between), one call per row, because a
// million-row retrieval must stay close to the cost of stepping the statement. Retrieval
// arguments are always bound: the SELECT names them as :name, and the backend's own list of the
// statement's parameters decides which argument goes where.
//
// Update writes one statement per row, each with bound values, through the transaction's
// statement cache; the WHERE clause compares the key columns with "= ?", or "IS NULL" for a
// null key. A row that the database no longer has is a failure, not a silent success.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/pb/dw/dw_compiled.h"
#include "platform/pb/dw/dw_engine.h"
#include "platform/pb/dw/dw_rows.h"
#include "platform/pb/sql/sql.h"
#include "platform/pb/text/utf.h"

namespace pb {
namespace {

std::u16string QuoteIdent(std::u16string_view name) {
  std::u16string out;
  std::size_t b = 0;
  for (;;) {
    std::size_t dot = name.find(u'.', b);
    std::u16string_view part = name.substr(b, dot == std::u16string_view::npos ? dot : dot - b);
    out += u'"';
    for (char16_t c : part) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
    if (dot == std::u16string_view::npos) return out;
    out += u'.';
    b = dot + 1;
  }
}

// The column's name in the update table: the database name without its table.
std::u16string_view DbColumn(const DwColumn& c) {
  std::u16string_view n = c.dbname.empty() ? std::u16string_view(c.name) : c.dbname;
  std::size_t dot = n.rfind(u'.');
  return dot == std::u16string_view::npos ? n : n.substr(dot + 1);
}

std::u16string Num(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::optional<Value> ConvertArg(const Value& v, Kind kind) {
  if (v.is_null()) return Value::Null(kind);
  DwStore scratch({kind});
  scratch.AppendRow();
  if (!scratch.Set(0, 0, v)) return std::nullopt;
  return scratch.Get(0, 0);
}

// The rows' and the store's calls for what a cursor does not write itself.
std::uint32_t AddRow(void* rows, RowSink::Column* columns, bool aim) {
  DwRows& r = *static_cast<DwRows*>(rows);
  const std::uint32_t slot = r.NewSlot(DwRows::kVisible);
  if (aim || slot % RowSink::kBlockRows == 0) {
    for (int c = 0; c < r.store.column_count(); ++c) {
      const DwStore::Block b = r.store.BlockOf(slot, c);
      columns[c] = {b.cells, b.nulls};
    }
  }
  return slot;
}
void StoreText(void* rows, std::uint32_t slot, int col, std::string_view utf8) {
  static_cast<DwRows*>(rows)->store.SetTextUtf8(slot, col, utf8);
}
bool StoreValue(void* rows, std::uint32_t slot, int col, const Value& v) {
  return static_cast<DwRows*>(rows)->store.Set(slot, col, v);
}

}  // namespace

long DwEngine::Retrieve(std::span<const Value> args) {
  if (!def_ || !trans_ || def_->source != DwSource::Select) return -1;
  if (args.size() != def_->arguments.size()) {
    trans_->SetError(u"Retrieve needs " + Num((long long)def_->arguments.size()) +
                     u" argument(s)");
    return -1;
  }
  const bool had_rows = RowCount() > 0;
  Reset();
  // Order the arguments as the statement's parameters, by name. Working the order out takes a
  // prepare of its own, so it is kept for as long as the SELECT and the arguments' names stay.
  std::vector<Value> bound;
  if (!args.empty()) {
    auto same_names = [&](const std::vector<std::u16string>& names) {
      if (names.size() != def_->arguments.size()) return false;
      for (std::size_t a = 0; a < names.size(); ++a)
        if (names[a] != def_->arguments[a].name) return false;
      return true;
    };
    std::vector<int> order;
    std::u16string stray;  // the first parameter that names no argument
    if (!parameter_order_ || parameter_order_->select != def_->select ||
        !same_names(parameter_order_->names)) {
      parameter_order_.reset();
      if (!trans_->IsConnected()) {
        trans_->SetError(u"not connected");
        return -1;
      }
      const std::optional<std::vector<std::u16string>> names =
          trans_->ParameterNames(def_->select);
      if (!names) return -1;
      ParameterOrder po;
      po.select = def_->select;
      for (const DwArgument& a : def_->arguments) po.names.push_back(a.name);
      for (const std::u16string& name : *names) {
        int found = -1;
        if (name.size() > 1 && (name[0] == u':' || name[0] == u'@' || name[0] == u'$')) {
          const std::u16string_view n = std::u16string_view(name).substr(1);
          for (std::size_t a = 0; a < def_->arguments.size(); ++a)
            if (NameEquals(def_->arguments[a].name, n)) found = int(a);
        }
        po.order.push_back(found);
        if (found < 0) {
          // Reported in its turn below, after the arguments before it were converted.
          stray = name;
          break;
        }
      }
      order = po.order;
      if (stray.empty()) parameter_order_ = std::move(po);
    } else if (!trans_->IsConnected()) {
      trans_->SetError(u"not connected");
      return -1;
    } else {
      order = parameter_order_->order;
    }
    bound.reserve(order.size());
    for (int found : order) {
      if (found < 0) {
        trans_->SetError(u"the SELECT has a parameter that is no retrieval argument: " + stray);
        return -1;
      }
      auto v = ConvertArg(args[found], def_->arguments[found].kind);
      if (!v) {
        trans_->SetError(u"retrieval argument " + def_->arguments[found].name +
                         u" does not fit its type");
        return -1;
      }
      bound.push_back(std::move(*v));
    }
  }
  std::optional<Query> q = trans_->OpenQuery(def_->select, bound);
  if (!q) return -1;
  const int ncols = int(def_->columns.size());
  if (q->ColumnCount() != ncols) {
    trans_->SetError(u"the SELECT returns " + Num(q->ColumnCount()) + u" columns, the object has " +
                     Num(ncols));
    return -1;
  }
  std::vector<Kind> kinds;
  kinds.reserve(def_->columns.size());
  for (const DwColumn& c : def_->columns) kinds.push_back(c.kind);
  DwRows& r = *rows_;
  static_assert(RowSink::kBlockRows == DwStore::kBlockRows);
  RowSink sink(&r, AddRow, StoreText, StoreValue, kinds.size());
  // The store starts empty, so the rows take the slots from `first` on, one after the other: the
  // list order is written once at the end, in one allocation, rather than grown row by row.
  const std::uint32_t first = std::uint32_t(r.store.size());
  int c = -1;
  if (q->ReadRows(kinds, sink, c) != StepResult::Done) {
    const std::uint32_t count = sink.rows();
    Reset();
    if (c >= 0)
      trans_->SetError(u"row " + Num(long(count)) + u", column " + def_->columns[c].name +
                       u": the value does not fit the column's type");
    return -1;
  }
  const std::uint32_t count = sink.rows();
  r.order.resize(count);
  std::iota(r.order.begin(), r.order.end(), first);
  trans_->SetOk(0, std::int32_t(r.order.size()));
  if (compiled_->filter) Filter();
  else r.primary = r.order;
  if (!compiled_->sort.empty()) Sort();
  for (DwEngine* e : r.engines) e->current_ = 0;
  ClampCurrent();
  for (DwEngine* e : r.engines) e->FitWidths();
  if (!had_rows && RowCount() > 0) RowsArrived(had_rows);
  return RowCount();
}

int DwEngine::Update() {
  if (!rows_) return -1;
  DwRows& r = *rows_;
  std::vector<std::uint32_t> changed;
  for (std::uint32_t s : r.order)
    if (r.flags[s] & DwRows::kModified) changed.push_back(s);
  if (changed.empty() && r.deleted.empty()) return 1;
  if (!trans_) return -1;
  if (def_->update_table.empty()) {
    trans_->SetError(u"the DataWindow has no update table");
    return -1;
  }
  const int ncols = int(def_->columns.size());
  std::vector<int> keys;
  for (int c = 0; c < ncols; ++c)
    if (def_->columns[c].key) keys.push_back(c);
  if (keys.empty()) {
    trans_->SetError(u"the DataWindow has no key columns");
    return -1;
  }
  const std::u16string table = QuoteIdent(def_->update_table);

  auto key_values = [&](std::uint32_t s) {
    auto it = r.original_keys.find(s);
    if (it != r.original_keys.end()) return it->second;
    std::vector<Value> v;
    for (int k : keys) v.push_back(r.store.Get(s, k));
    return v;
  };
  auto where = [&](std::u16string& sql, std::vector<Value>& host, std::uint32_t s) {
    sql += u" WHERE ";
    std::vector<Value> kv = key_values(s);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i) sql += u" AND ";
      // "= ?" lets the database find the row by its key's index; a null key has no value to
      // compare and is found with IS NULL.
      sql += QuoteIdent(DbColumn(def_->columns[keys[i]]));
      if (kv[i].is_null()) {
        sql += u" IS NULL";
      } else {
        sql += u" = ?";
        host.push_back(std::move(kv[i]));
      }
    }
  };
  auto run = [&](const std::u16string& sql, const std::vector<Value>& host, bool must_find) {
    // Execute answers 100 for a statement that changed no row; for an update that is a failure
    // with its own text, so that SQLCode says -1 as after any failed Update.
    const std::int32_t rc = trans_->Execute(sql, host);
    if (rc == -1) return false;
    if (must_find && (rc == 100 || trans_->SQLNRows == 0)) {
      trans_->SetError(u"Row changed between retrieve and update.");
      trans_->RefusedChange(sql);
      return false;
    }
    return true;
  };

  for (std::uint32_t s : r.deleted) {
    std::u16string sql = u"DELETE FROM " + table;
    std::vector<Value> host;
    where(sql, host, s);
    if (!run(sql, host, true)) return -1;
  }
  for (std::uint32_t s : changed) {
    std::u16string sql;
    std::vector<Value> host;
    if (r.flags[s] & DwRows::kNew) {
      std::u16string names, marks;
      for (int c = 0; c < ncols; ++c) {
        const DwColumn& col = def_->columns[c];
        if (!col.updatable && !col.key) continue;
        if (!names.empty()) {
          names += u", ";
          marks += u", ";
        }
        names += QuoteIdent(DbColumn(col));
        marks += u"?";
        host.push_back(r.store.Get(s, c));
      }
      if (names.empty()) continue;
      sql = u"INSERT INTO " + table + u" (" + names + u") VALUES (" + marks + u")";
      if (!run(sql, host, false)) return -1;
    } else {
      std::u16string sets;
      for (int c = 0; c < ncols; ++c) {
        if (!def_->columns[c].updatable || !r.ItemModified(s, c)) continue;
        if (!sets.empty()) sets += u", ";
        sets += QuoteIdent(DbColumn(def_->columns[c])) + u" = ?";
        host.push_back(r.store.Get(s, c));
      }
      if (sets.empty()) continue;
      sql = u"UPDATE " + table + u" SET " + sets;
      where(sql, host, s);
      if (!run(sql, host, true)) return -1;
    }
  }
  // Everything went through: the rows now match the database.
  ResetUpdate();
  trans_->SetOk();
  return 1;
}

int DwEngine::ResetUpdate() {
  if (!rows_) return -1;
  DwRows& r = *rows_;
  for (std::uint32_t s : r.order)
    r.flags[s] &= std::uint8_t(~(DwRows::kModified | DwRows::kNew));
  for (auto& m : r.modified) m.clear();
  r.deleted.clear();
  r.original_keys.clear();
  return 1;
}

}  // namespace pb
