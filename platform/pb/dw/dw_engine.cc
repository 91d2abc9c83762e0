// The DataWindow engine (see dw_engine.h): buffers, items, focus, filter, sort, find, sharing
// and block copies. Retrieval and update are in dw_retrieve.cc.
//
// Row numbers are resolved through the `primary` / `filtered` / `deleted` slot vectors, which
// are rebuilt after every change of order or visibility; appends (the common case of InsertRow
// and of block copies) extend them in place.
#include "platform/pb/dw/dw_engine.h"

#include <algorithm>

#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_compiled.h"
#include "platform/pb/dw/dw_describe.h"
#include "platform/pb/dw/dw_display.h"
#include "platform/pb/dw/dw_rows.h"

namespace pb {

// --- rows -------------------------------------------------------------------------------------

DwRows::DwRows(std::vector<Kind> kinds) : store(kinds), modified(kinds.size()) {}

void DwRows::Rebuild() {
  primary.clear();
  filtered.clear();
  for (std::uint32_t s : order) (flags[s] & kVisible ? primary : filtered).push_back(s);
}

void DwRows::Clear() {
  store.Clear();
  flags.clear();
  order.clear();
  primary.clear();
  filtered.clear();
  deleted.clear();
  for (auto& m : modified) m.clear();
  original_keys.clear();
}

std::uint32_t DwRows::NewSlot(std::uint8_t f) {
  std::uint32_t s = store.AppendRow();
  flags.push_back(f);
  return s;
}

namespace {

std::vector<Kind> KindsOf(const DwDefinition& def) {
  std::vector<Kind> k;
  for (const DwColumn& c : def.columns) k.push_back(c.kind);
  return k;
}

int CompareValues(const Value& a, const Value& b) {
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() ? 0 : a.is_null() ? -1 : 1;
  if (a.is_numeric() && b.is_numeric()) {
    if (a.kind() == Kind::Decimal && b.kind() == Kind::Decimal) {
      auto c = a.decimal() <=> b.decimal();
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.kind() == b.kind()) {
    switch (a.kind()) {
      case Kind::Text: {
        int c = a.text().compare(b.text());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
      }
      case Kind::Date: return a.date() < b.date() ? -1 : b.date() < a.date() ? 1 : 0;
      case Kind::DateTime:
        return a.datetime() < b.datetime() ? -1 : b.datetime() < a.datetime() ? 1 : 0;
      case Kind::Boolean: return int(a.boolean()) - int(b.boolean());
      default: break;
    }
  }
  int c = StringOf(a).compare(StringOf(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A value converted to `kind` as an item assignment converts it.
std::optional<Value> Convert(const Value& v, Kind kind) {
  if (v.kind() == kind) return v;
  DwStore scratch({kind});
  scratch.AppendRow();
  if (!scratch.Set(0, 0, v)) return std::nullopt;
  return scratch.Get(0, 0);
}

}  // namespace

// --- expression rows --------------------------------------------------------------------------

// One row as the expression evaluator sees it. A computed field is evaluated once per row view
// and kept until another one is asked for.
class DwEngine::RowView : public ExprRow {
 public:
  RowView(const DwEngine& e, std::uint32_t slot, std::int32_t row) : e_(e), slot_(slot), row_(row) {}
  bool IsNull(int i) const override {
    if (i < ncols()) return e_.rows_->store.IsNull(slot_, i);
    return Compute(i).is_null();
  }
  std::int32_t GetLong(int i) const override {
    if (i < ncols()) return e_.rows_->store.GetInt(slot_, i);
    const Value& v = Compute(i);
    return v.kind() == Kind::Long ? v.long_value() : LongOf(v);
  }
  double GetNumber(int i) const override {
    if (i < ncols()) return e_.rows_->store.GetDouble(slot_, i);
    return Compute(i).AsDouble();
  }
  std::u16string_view GetText(int i) const override {
    if (i < ncols()) return e_.rows_->store.GetText(slot_, i, text_);
    const Value& v = Compute(i);
    if (v.kind() == Kind::Text) return v.text();
    text_ = StringOf(v);
    return text_;
  }
  Value Get(int i) const override {
    if (i < ncols()) return e_.rows_->store.Get(slot_, i);
    return Compute(i);
  }
  std::int32_t RowNumber() const override { return row_; }

 private:
  int ncols() const { return e_.compiled_->column_count(); }
  const Value& Compute(int i) const {
    if (cached_ != i) {
      const auto& expr = e_.compiled_->compute(i - ncols());
      cached_value_ = expr ? expr->Evaluate(*this) : Value::Null();
      cached_ = i;
    }
    return cached_value_;
  }
  const DwEngine& e_;
  const std::uint32_t slot_;
  const std::int32_t row_;
  mutable int cached_ = -1;
  mutable Value cached_value_;
  mutable std::u16string text_;
};

// --- object -----------------------------------------------------------------------------------

DwEngine::DwEngine(const DwRegistry* registry) : registry_(registry) {}

DwEngine::~DwEngine() { DetachRows(); }

void DwEngine::DetachRows() {
  if (!rows_) return;
  auto& e = rows_->engines;
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  rows_.reset();
}

void DwEngine::AttachRows(std::shared_ptr<DwRows> rows) {
  DetachRows();
  rows_ = std::move(rows);
  rows_->engines.push_back(this);
  current_ = 0;
  ClampCurrent();
  FitWidths();
  if (events.rowsreplaced) events.rowsreplaced();
}

// The rows measured per fitted column: a list longer than this is fitted to its first rows, so
// that a retrieve of a million rows does not format every value once more.
constexpr long kFitRows = 20000;

void DwEngine::FitWidths() {
  if (!def_ || !rows_) return;
  const long n = std::min(RowCount(), kFitRows);
  for (std::size_t i = 0; i < def_->columns.size(); ++i) {
    DwLook& look = def_->columns[i].look;
    if (!look.placed || look.fit_max <= 0) continue;
    std::int32_t w = look.fit_min;
    for (long row = 1; row <= n && w < look.fit_max; ++row) {
      w = std::max(w, EstimatedTextWidth(GetDisplayText(row, int(i) + 1)) + kFitPad);
    }
    w = std::min(w, look.fit_max);
    const std::int32_t delta = w - look.width, right = look.x + look.width, x = look.x;
    if (delta == 0) continue;
    // Everything right of the column moves by the change; its header, over it, takes its width.
    auto move = [&](DwLook& l) {
      if (l.x >= right) l.x += delta;
    };
    for (auto& c : def_->columns) move(c.look);
    for (auto& c : def_->computes) move(c.look);
    for (auto& t : def_->texts) {
      if (t.look.band == DwBand::Header && t.look.x == x && t.look.width == look.width) {
        t.look.width = w;
      } else {
        move(t.look);
      }
    }
    for (auto& ln : def_->lines) {
      if (ln.x1 >= right) ln.x1 += delta;
      if (ln.x2 >= right) ln.x2 += delta;
    }
    look.width = w;
  }
}

void DwEngine::RowsReplaced() {
  if (!rows_) return;
  for (DwEngine* e : rows_->engines) {
    if (e->events.rowsreplaced) e->events.rowsreplaced();
  }
}

void DwEngine::Install(std::optional<DwDefinition> def) {
  children_.clear();
  compiled_.reset();
  def_ = std::move(def);
  current_ = 0;
  if (!def_) {
    DetachRows();
    return;
  }
  Recompile();
  AttachRows(std::make_shared<DwRows>(KindsOf(*def_)));
}

void DwEngine::Recompile() {
  property_exprs_.clear();
  auto c = std::make_unique<DwCompiled>(*def_);
  if (!def_->filter.empty()) c->filter = Expression::Compile(def_->filter, *c);
  if (auto keys = c->CompileSort(def_->sort)) c->sort = std::move(*keys);
  compiled_ = std::move(c);
}

int DwEngine::SetDataObject(std::u16string_view name) {
  // `name` may view data_object_ itself (dw.DataObject = dw.DataObject), which the assignment
  // frees: look the copy up, not the view.
  data_object_ = std::u16string(name);
  const DwDefinition* d = registry_ ? registry_->Find(data_object_) : nullptr;
  if (!d) {
    Install(std::nullopt);
    return -1;
  }
  Install(*d);
  return 1;
}

int DwEngine::SetDefinition(DwDefinition def) {
  data_object_ = def.name;
  Install(std::move(def));
  return 1;
}

int DwEngine::SetTransObject(Transaction* t) {
  if (!def_ || !t) return -1;
  trans_ = t;
  for (auto& [name, child] : children_) child->trans_ = t;
  return 1;
}

// --- buffers ----------------------------------------------------------------------------------

long DwEngine::RowCount() const { return rows_ ? long(rows_->primary.size()) : 0; }
long DwEngine::FilteredCount() const { return rows_ ? long(rows_->filtered.size()) : 0; }
long DwEngine::DeletedCount() const { return rows_ ? long(rows_->deleted.size()) : 0; }

long DwEngine::ModifiedCount() const {
  if (!rows_) return 0;
  long n = 0;
  for (std::uint32_t s : rows_->order) n += (rows_->flags[s] & DwRows::kModified) ? 1 : 0;
  return n;
}

std::int64_t DwEngine::Slot(long row, DwBuffer buf) const {
  if (!rows_ || row < 1) return -1;
  const auto& v = buf == DwBuffer::Primary  ? rows_->primary
                  : buf == DwBuffer::Filter ? rows_->filtered
                                            : rows_->deleted;
  if (std::size_t(row) > v.size()) return -1;
  return v[row - 1];
}

void DwEngine::ClampCurrent() {
  if (!rows_) return;
  for (DwEngine* e : rows_->engines) {
    long n = e->RowCount();
    if (e->current_ > n) e->current_ = n;
    if (e->current_ < 1) e->current_ = n > 0 ? 1 : 0;
  }
}

long DwEngine::InsertRow(long before) {
  if (!rows_) return -1;
  const long n = RowCount();
  if (before < 0 || before > n) return -1;
  DwRows& r = *rows_;
  std::uint32_t s = r.NewSlot(DwRows::kVisible | DwRows::kNew);
  for (int c = 0; c < int(def_->columns.size()); ++c) {
    const auto& init = def_->columns[c].initial;
    if (init) r.store.Set(s, c, Value::Text(*init));  // a text that does not fit stays null
  }
  long row;
  if (before == 0) {
    r.order.push_back(s);
    r.primary.push_back(s);
    row = n + 1;
  } else {
    std::uint32_t at = r.primary[before - 1];
    r.order.insert(std::find(r.order.begin(), r.order.end(), at), s);
    r.primary.insert(r.primary.begin() + (before - 1), s);
    for (DwEngine* e : r.engines)
      if (e->current_ >= before) ++e->current_;
    row = before;
  }
  ClampCurrent();
  if (n == 0) RowsArrived(false);
  return row;
}

int DwEngine::DeleteRow(long row) {
  if (row == 0) row = current_;
  std::int64_t slot = Slot(row, DwBuffer::Primary);
  if (slot < 0) return -1;
  DwRows& r = *rows_;
  const auto s = std::uint32_t(slot);
  r.primary.erase(r.primary.begin() + (row - 1));
  r.order.erase(std::find(r.order.begin(), r.order.end(), s));
  r.flags[s] |= DwRows::kDeleted;
  r.flags[s] &= std::uint8_t(~(DwRows::kVisible | DwRows::kSelected));
  if (!(r.flags[s] & DwRows::kNew)) r.deleted.push_back(s);
  for (DwEngine* e : r.engines)
    if (e->current_ > row) --e->current_;
  ClampCurrent();
  return 1;
}

int DwEngine::Reset() {
  if (!rows_) return 1;
  rows_->Clear();
  for (DwEngine* e : rows_->engines) e->current_ = 0;
  RowsReplaced();
  return 1;
}

// --- items ------------------------------------------------------------------------------------

int DwEngine::ResolveColumn(DwCol col) const {
  if (!def_) return -1;
  const int n = int(def_->columns.size());
  if (col.name.empty()) return col.number >= 1 && col.number <= n ? col.number - 1 : -1;
  int c = def_->FindColumn(col.name);
  if (c >= 0) return c;
  c = def_->FindCompute(col.name);
  return c >= 0 ? n + c : -1;
}

Value DwEngine::ReadCell(std::uint32_t slot, int index) const {
  if (index < compiled_->column_count()) return rows_->store.Get(slot, index);
  return RowView(*this, slot, 0).Get(index);
}

Value DwEngine::GetItem(long row, DwCol col, DwBuffer buf) const {
  std::int64_t s = Slot(row, buf);
  int c = ResolveColumn(col);
  if (s < 0 || c < 0) return Value::Null();
  if (c >= compiled_->column_count()) return RowView(*this, std::uint32_t(s), row).Get(c);
  return rows_->store.Get(std::uint32_t(s), c);
}

namespace {
Value As(const Value& v, Kind kind) {
  if (v.is_null()) return Value::Null(kind);
  auto c = Convert(v, kind);
  return c ? *c : Value::Null(kind);
}
}  // namespace

Value DwEngine::GetItemString(long row, DwCol col, DwBuffer buf) const {
  return As(GetItem(row, col, buf), Kind::Text);
}
Value DwEngine::GetItemNumber(long row, DwCol col, DwBuffer buf) const {
  return As(GetItem(row, col, buf), Kind::Number);
}
Value DwEngine::GetItemLong(long row, DwCol col, DwBuffer buf) const {
  return As(GetItem(row, col, buf), Kind::Long);
}
Value DwEngine::GetItemDecimal(long row, DwCol col, DwBuffer buf) const {
  return As(GetItem(row, col, buf), Kind::Decimal);
}
Value DwEngine::GetItemDate(long row, DwCol col, DwBuffer buf) const {
  return As(GetItem(row, col, buf), Kind::Date);
}

int DwEngine::SetItem(long row, DwCol col, const Value& v, DwBuffer buf) {
  std::int64_t slot = Slot(row, buf);
  int c = ResolveColumn(col);
  if (slot < 0 || c < 0 || c >= compiled_->column_count()) return -1;
  DwRows& r = *rows_;
  const auto s = std::uint32_t(slot);
  std::uint8_t& f = r.flags[s];
  if (!(f & (DwRows::kNew | DwRows::kModified)) && !r.original_keys.count(s)) {
    std::vector<Value> keys;
    for (int k = 0; k < int(def_->columns.size()); ++k)
      if (def_->columns[k].key) keys.push_back(r.store.Get(s, k));
    r.original_keys.emplace(s, std::move(keys));
  }
  if (!r.store.Set(s, c, v)) return -1;
  r.MarkItem(s, c);
  f |= DwRows::kModified;
  return 1;
}

int DwEngine::EditItem(long row, DwCol col, std::u16string_view data) {
  int c = ResolveColumn(col);
  if (!def_ || def_->read_only || c < 0 || c >= compiled_->column_count() ||
      Slot(row, DwBuffer::Primary) < 0)
    return -1;
  if (events.itemchanged && events.itemchanged(row, c + 1, data) != 0) return -1;
  return SetItem(row, c + 1, Value::Text(std::u16string(data)));
}

DwItemStatus DwEngine::GetItemStatus(long row, int col, DwBuffer buf) const {
  std::int64_t slot = Slot(row, buf);
  if (slot < 0) return DwItemStatus::NotModified;
  const auto s = std::uint32_t(slot);
  const std::uint8_t f = rows_->flags[s];
  if (col == 0) {
    if (f & DwRows::kNew)
      return f & DwRows::kModified ? DwItemStatus::NewModified : DwItemStatus::New;
    return f & DwRows::kModified ? DwItemStatus::DataModified : DwItemStatus::NotModified;
  }
  if (col < 1 || col > compiled_->column_count()) return DwItemStatus::NotModified;
  return rows_->ItemModified(s, col - 1) ? DwItemStatus::DataModified : DwItemStatus::NotModified;
}

std::u16string DwEngine::GetDisplayText(long row, DwCol col) const {
  std::int64_t s = Slot(row, DwBuffer::Primary);
  int c = ResolveColumn(col);
  if (s < 0 || c < 0) return u"";
  const int n = compiled_->column_count();
  Value v = ReadCell(std::uint32_t(s), c);
  if (c < n && def_->columns[c].suppress && row > 1) {
    if (ReadCell(rows_->primary[row - 2], c) == v) return u"";
  }
  const std::u16string& format = c < n ? def_->columns[c].format : def_->computes[c - n].format;
  return FormatForDisplay(v, format);
}

// --- filter, sort, find -----------------------------------------------------------------------

int DwEngine::SetFilter(std::u16string_view expr) {
  if (!def_) return -1;
  std::optional<Expression> f;
  bool blank = std::all_of(expr.begin(), expr.end(), [](char16_t c) { return c == u' '; });
  if (!blank) {
    f = Expression::Compile(expr, *compiled_);
    if (!f) return -1;
  }
  def_->filter = blank ? std::u16string() : std::u16string(expr);
  compiled_->filter = std::move(f);
  return 1;
}

int DwEngine::Filter() {
  if (!rows_) return -1;
  DwRows& r = *rows_;
  const auto& f = compiled_->filter;
  std::int32_t pos = 0;
  for (std::uint32_t s : r.order) {
    bool keep = !f || f->IsTrue(RowView(*this, s, ++pos));
    if (keep) r.flags[s] |= DwRows::kVisible;
    else r.flags[s] &= std::uint8_t(~(DwRows::kVisible | DwRows::kSelected));
  }
  r.Rebuild();
  ClampCurrent();
  RowsReplaced();
  return 1;
}

int DwEngine::SetSort(std::u16string_view spec) {
  if (!def_) return -1;
  auto keys = compiled_->CompileSort(spec);
  if (!keys) return -1;
  def_->sort = std::u16string(spec);
  compiled_->sort = std::move(*keys);
  return 1;
}

int DwEngine::Sort() {
  if (!rows_) return -1;
  DwRows& r = *rows_;
  const auto& keys = compiled_->sort;
  if (keys.empty()) return 1;
  // Evaluate every key once per row, then order the list by the key values.
  const std::size_t n = r.order.size();
  std::vector<std::vector<Value>> vals(keys.size(), std::vector<Value>(n));
  for (std::size_t i = 0; i < n; ++i) {
    RowView view(*this, r.order[i], std::int32_t(i + 1));
    for (std::size_t k = 0; k < keys.size(); ++k)
      vals[k][i] = keys[k].expr ? keys[k].expr->Evaluate(view) : view.Get(keys[k].column);
  }
  std::vector<std::uint32_t> idx(n);
  for (std::size_t i = 0; i < n; ++i) idx[i] = std::uint32_t(i);
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      int c = CompareValues(vals[k][a], vals[k][b]);
      if (c != 0) return keys[k].descending ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<std::uint32_t> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = r.order[idx[i]];
  r.order = std::move(sorted);
  r.Rebuild();
  ClampCurrent();
  RowsReplaced();
  return 1;
}

long DwEngine::Find(std::u16string_view expr, long start, long end) const {
  if (!def_) return -1;
  auto e = Expression::Compile(expr, *compiled_);
  if (!e) return -1;
  const long n = RowCount();
  // A start past the last row finds nothing (callers loop with start = last found + 1).
  const bool forward = end >= start;
  if (forward) {
    start = std::max(start, 1L);
    end = std::min(end, n);
    if (start > end) return 0;
  } else {
    start = std::min(start, n);
    end = std::max(end, 1L);
    if (start < end) return 0;
  }
  const long step = forward ? 1 : -1;
  for (long row = start;; row += step) {
    if (e->IsTrue(RowView(*this, rows_->primary[row - 1], std::int32_t(row)))) return row;
    if (row == end) return 0;
  }
}

// --- selection and focus ----------------------------------------------------------------------

int DwEngine::SelectRow(long row, bool select) {
  if (!rows_) return -1;
  auto apply = [&](std::uint32_t s) {
    if (select) rows_->flags[s] |= DwRows::kSelected;
    else rows_->flags[s] &= std::uint8_t(~DwRows::kSelected);
  };
  if (row == 0) {
    for (std::uint32_t s : rows_->primary) apply(s);
    return 1;
  }
  std::int64_t s = Slot(row, DwBuffer::Primary);
  if (s < 0) return -1;
  apply(std::uint32_t(s));
  return 1;
}

bool DwEngine::IsSelected(long row) const {
  std::int64_t s = Slot(row, DwBuffer::Primary);
  return s >= 0 && (rows_->flags[s] & DwRows::kSelected);
}

long DwEngine::GetSelectedRow(long after) const {
  for (long row = std::max(after, 0L) + 1; row <= RowCount(); ++row)
    if (IsSelected(row)) return row;
  return 0;
}

int DwEngine::MoveFocus(long row) {
  if (row != current_) {
    if (events.rowfocuschanging && events.rowfocuschanging(current_, row) == 1) return -1;
    current_ = row;
    if (events.rowfocuschanged) events.rowfocuschanged(row);
  }
  // A script of rowfocuschanged may have moved on again: show the row that is current now.
  if (events.rowshown) events.rowshown(current_);
  return 1;
}

int DwEngine::SetRow(long row) {
  if (row < 1 || row > RowCount()) return -1;
  return MoveFocus(row);
}

int DwEngine::ScrollToRow(long row) {
  const long n = RowCount();
  if (n == 0) return -1;
  return MoveFocus(std::clamp(row, 1L, n));
}

// --- sharing and copying ----------------------------------------------------------------------

int DwEngine::ShareData(DwEngine& secondary) {
  if (&secondary == this || !def_ || !secondary.def_) return -1;
  if (KindsOf(*def_) != KindsOf(*secondary.def_)) return -1;
  if (secondary.rows_ == rows_) return 1;
  secondary.AttachRows(rows_);
  return 1;
}

int DwEngine::ShareDataOff() {
  if (!rows_ || rows_->engines.size() < 2) return -1;
  if (rows_->engines.front() == this) {
    std::vector<DwEngine*> others(rows_->engines.begin() + 1, rows_->engines.end());
    for (DwEngine* e : others) e->AttachRows(std::make_shared<DwRows>(KindsOf(*e->def_)));
  } else {
    AttachRows(std::make_shared<DwRows>(KindsOf(*def_)));
  }
  return 1;
}

int DwEngine::CopyBlock(const DwEngine& src, long src_row1, int src_col1, long src_row2,
                        int src_col2, long dst_row, int dst_col) {
  if (!rows_ || !src.rows_) return -1;
  const long srows = src.RowCount();
  const int scols = src.compiled_->column_count();
  const int dcols = compiled_->column_count();
  if (src_row1 < 1 || src_row2 < src_row1 || src_row2 > srows || src_col1 < 1 ||
      src_col2 < src_col1 || src_col2 > scols || dst_row < 1 || dst_row > RowCount() + 1 ||
      dst_col < 1 || dst_col + (src_col2 - src_col1) > dcols)
    return -1;
  // Convert everything first, so that a value that does not fit changes nothing.
  std::vector<Value> block;
  for (long r = src_row1; r <= src_row2; ++r)
    for (int c = src_col1; c <= src_col2; ++c) {
      Value v = src.rows_->store.Get(src.rows_->primary[r - 1], c - 1);
      auto conv = v.is_null() ? std::optional<Value>(Value::Null(def_->columns[dst_col - 1 + c - src_col1].kind))
                              : Convert(v, def_->columns[dst_col - 1 + c - src_col1].kind);
      if (!conv) return -1;
      block.push_back(std::move(*conv));
    }
  std::size_t i = 0;
  for (long r = src_row1; r <= src_row2; ++r) {
    long target = dst_row + (r - src_row1);
    if (target > RowCount() && InsertRow(0) < 0) return -1;
    for (int c = src_col1; c <= src_col2; ++c)
      SetItem(target, dst_col + (c - src_col1), block[i++]);
  }
  return 1;
}

int DwEngine::GetChild(std::u16string_view column, DwEngine*& child) {
  child = nullptr;
  if (!def_) return -1;
  int c = def_->FindColumn(column);
  if (c < 0 || !def_->columns[c].dropdown) return -1;
  std::u16string key = LowerName(def_->columns[c].name);
  for (auto& [name, e] : children_)
    if (name == key) {
      child = e.get();
      return 1;
    }
  // A drop-down list of a drop-down list is allowed, an endless chain of them is not.
  if (child_depth_ >= kMaxChildDepth) return -1;
  auto e = std::make_unique<DwEngine>(registry_);
  e->child_depth_ = child_depth_ + 1;
  if (e->SetDataObject(def_->columns[c].dropdown->object) != 1) return -1;
  e->trans_ = trans_;
  child = e.get();
  children_.emplace_back(std::move(key), std::move(e));
  return 1;
}

const DwEngine* DwEngine::FindChild(std::u16string_view column) const {
  const std::u16string key = LowerName(column);
  for (const auto& [name, e] : children_)
    if (name == key) return e.get();
  return nullptr;
}

void DwEngine::RowsArrived(bool) {
  for (const DwColumn& c : def_->columns) {
    if (!c.dropdown) continue;
    DwEngine* child = nullptr;
    if (GetChild(c.name, child) != 1) continue;
    const DwDefinition* d = child->definition();
    if (child->trans_ && child->RowCount() == 0 && d->source == DwSource::Select &&
        d->arguments.empty())
      child->Retrieve();
  }
}

// --- SQL and properties -----------------------------------------------------------------------

std::u16string DwEngine::GetSQLSelect() const {
  return def_ && def_->source == DwSource::Select ? def_->select : u"";
}

int DwEngine::SetSQLSelect(std::u16string_view sql) {
  if (!def_ || def_->source != DwSource::Select || !IsOneSelect(sql)) return -1;
  def_->select = std::u16string(sql);
  return 1;
}

std::u16string DwEngine::Describe(std::u16string_view attributes) const {
  if (!def_) return u"!";
  return DescribeDefinition(*def_, attributes);
}

std::u16string DwEngine::PropertyValue(const DwPropValue& p, long row) const {
  if (p.expression.empty() || !compiled_) return p.value;
  const std::optional<Expression>* expr = nullptr;
  for (const auto& [text, e] : property_exprs_)
    if (text == p.expression) expr = &e;
  if (!expr) {
    property_exprs_.emplace_back(p.expression, Expression::Compile(p.expression, *compiled_));
    expr = &property_exprs_.back().second;
  }
  const std::int64_t slot = Slot(row, DwBuffer::Primary);
  if (!*expr || slot < 0) return p.value;
  Value v = (*expr)->Evaluate(RowView(*this, std::uint32_t(slot), std::int32_t(row)));
  if (v.is_null()) return p.value;
  // A condition (a visible flag written as a comparison) reads as the runtime's 1 or 0.
  if (v.kind() == Kind::Boolean) return v.boolean() ? u"1" : u"0";
  return StringOf(v);
}

std::u16string DwEngine::Modify(std::u16string_view assignments) {
  if (!def_) return u"Line 1 Column 1: the DataWindow has no object.";
  std::u16string answer = ModifyDefinition(*def_, assignments);
  Recompile();
  return answer;
}

}  // namespace pb
