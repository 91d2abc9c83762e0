// The DataWindow engine: the rows of one DataWindow object and everything done to them.
//
// One class serves data stores and the data part of DataWindow controls; the UI layer owns an
// engine per control and routes the focus events through `events`. Rows live in one list in
// read order (changed only by Sort) with a visible flag (Filter) beside it; deleted rows move to
// the delete buffer. Row numbers count the visible rows from 1 in list order; the filter buffer
// is the hidden rows in list order. ShareData puts one set of rows (with their visibility,
// order, selection and change flags) behind several engines; each keeps its own current row.
//
// Nothing here throws. Counts are negative and other results -1 on failure; item reads of a row
// or column that does not exist give a null. Retrieve, Filter, Sort and Reset move the current
// row without raising events; SetRow and ScrollToRow raise rowfocuschanging (1 refuses) and, if
// the row changed, rowfocuschanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/dw/dw_def.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/expr/expr.h"

namespace pb {

class Transaction;
struct DwRows;
class DwCompiled;

// A column given by name (any case; a computed field name also reads) or by number from 1.
struct DwCol {
  DwCol(int n) : number(n) {}
  DwCol(std::u16string_view n) : name(n) {}
  DwCol(const char16_t* n) : name(n) {}
  DwCol(const std::u16string& n) : name(n) {}
  std::u16string_view name;
  int number = 0;
};

enum class DwBuffer : std::uint8_t { Primary, Filter, Delete };
enum class DwItemStatus : std::uint8_t { NotModified, DataModified, New, NewModified };

// Hooks the UI layer sets to receive the control's events.
struct DwEvents {
  // Before the current row changes; returning 1 refuses the change.
  std::function<int(long currentrow, long newrow)> rowfocuschanging;
  std::function<void(long currentrow)> rowfocuschanged;
  // After SetRow or ScrollToRow made `row` current, or found it current already: the list
  // brings that row into view (a silent change of the current row does not).
  std::function<void(long row)> rowshown;
  // After the rows were replaced as a whole (a new DataObject, Retrieve, Reset, Filter, Sort,
  // rows shared from another engine or shared no more), on every engine that shows them: a list
  // shows them from its first row.
  std::function<void()> rowsreplaced;
  // Before EditItem stores a user's entry: 0 accepts, 1 rejects (the item keeps its value),
  // 2 rejects without a message.
  std::function<int(long row, int column, std::u16string_view data)> itemchanged;
};

class DwEngine {
 public:
  // `registry` looks up DataObject names; REQUIRES it to outlive the engine.
  explicit DwEngine(const DwRegistry* registry = &DwRegistry::Global());
  ~DwEngine();
  DwEngine(const DwEngine&) = delete;
  DwEngine& operator=(const DwEngine&) = delete;

  DwEvents events;

  // --- the object ---------------------------------------------------------------------------
  // Loads the object named `name` from the registry, even when it is the current one: rows,
  // filter and sort are dropped and the object's own SELECT comes back. Returns 1, or -1 when
  // the registry has no such object (the engine then has none: SetTransObject answers -1).
  int SetDataObject(std::u16string_view name);
  const std::u16string& DataObject() const { return data_object_; }
  // Uses `def` as the object (for objects built in code). Returns 1.
  int SetDefinition(DwDefinition def);
  // The engine's copy of the object, changed by Modify / SetSQLSelect; null when none.
  const DwDefinition* definition() const { return def_ ? &*def_ : nullptr; }

  // REQUIRES `t` (when not null) to outlive the engine or the next SetTransObject.
  // Returns 1, or -1 when the engine has no object or `t` is null.
  int SetTransObject(Transaction* t);

  // --- retrieval and update -----------------------------------------------------------------
  // Clears every buffer and reads the SELECT with `args` bound to the object's retrieval
  // arguments (converted to their types). Applies the filter and sort texts that are set.
  // Returns the number of visible rows, or -1 (no object, no transaction, an external source,
  // an argument count that differs, a column count that differs, a value that does not fit
  // its column, or the database's error: see the transaction's SQLCode / SQLErrText).
  long Retrieve(std::span<const Value> args = {});
  // Sends the changes of every buffer (deleted rows, then changed and new rows of the primary
  // and filter buffers in list order) as one bound statement per row by the key columns. 1 on
  // success, change flags then reset; -1 on the first failure (a statement error, or a row that
  // the database did not find), flags kept. With nothing pending: 1.
  int Update();
  // Forgets the change flags of every buffer and empties the delete buffer without sending
  // anything, as after a successful Update: the rows are taken to match the database. 1, or -1
  // when the engine has no rows.
  int ResetUpdate();

  // --- buffers ------------------------------------------------------------------------------
  long RowCount() const;
  long FilteredCount() const;
  long DeletedCount() const;
  long ModifiedCount() const;  // changed and new-changed rows of primary and filter buffers
  // Inserts a row with the columns' initial values before visible row `before` (0: at the end
  // of the list, visible after any filter). Returns its row number, -1 when `before` is out of
  // range. The first row of an empty engine becomes the current row.
  long InsertRow(long before);
  // Moves row `row` (0: the current row) to the delete buffer; rows inserted and never
  // updated are dropped. 1 or -1.
  int DeleteRow(long row);
  // Empties every buffer; filter and sort texts stay. 1.
  int Reset();

  // --- items --------------------------------------------------------------------------------
  // Values converted to the named type (texts of numbers read as numbers; null when the row or
  // column does not exist or the value cannot be converted).
  Value GetItemString(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  Value GetItemNumber(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  Value GetItemLong(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  Value GetItemDecimal(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  Value GetItemDate(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  // The value in the column's own kind (a computed field: its result).
  Value GetItem(long row, DwCol col, DwBuffer buf = DwBuffer::Primary) const;
  // Stores `v` converted to the column's kind and marks item and row changed. 1, or -1 for a
  // row or column that does not exist or a value that cannot be converted.
  int SetItem(long row, DwCol col, const Value& v, DwBuffer buf = DwBuffer::Primary);
  // A user's entry: raises itemchanged, refused on a read-only object. 1 accepted, -1 not.
  int EditItem(long row, DwCol col, std::u16string_view data);
  // col 0: the row's status; otherwise the item's (NotModified or DataModified).
  DwItemStatus GetItemStatus(long row, int col, DwBuffer buf = DwBuffer::Primary) const;
  // The text shown for the item: display format applied, computed fields evaluated, and "" for
  // a suppressed repeat (same value as the visible row above it in the current order).
  std::u16string GetDisplayText(long row, DwCol col) const;

  // --- filter, sort, find -------------------------------------------------------------------
  // Set the texts only; Filter() / Sort() apply them. A text that does not compile: -1 and the
  // old text stays. "" clears.
  int SetFilter(std::u16string_view expr);
  int Filter();
  // "col [A|D], expr [A|D], #n ..." (A by default). Ascending puts nulls first, descending
  // last; equal rows keep their order (stable).
  int SetSort(std::u16string_view spec);
  int Sort();
  // First visible row from `start` to `end` (backwards when end < start) where `expr` is
  // true; 0 when none, negative when the expression does not compile.
  long Find(std::u16string_view expr, long start, long end) const;

  // --- selection and current row ------------------------------------------------------------
  int SelectRow(long row, bool select);  // row 0: every visible row
  bool IsSelected(long row) const;
  long GetSelectedRow(long after) const;  // next selected row after `after`, 0 when none
  long GetRow() const { return current_; }
  int SetRow(long row);
  int ScrollToRow(long row);  // clamps to the rows there are
  int SetRedraw(bool on) { redraw_ = on; return 1; }
  bool redraw() const { return redraw_; }

  // --- sharing and copying ------------------------------------------------------------------
  // Makes `secondary` show this engine's rows. Both objects need the same column kinds.
  int ShareData(DwEngine& secondary);
  // A secondary gets rows of its own again (empty); the primary cuts every secondary off.
  int ShareDataOff();
  // Copies rows src_row1..src_row2, columns src_col1..src_col2 (by position) of `src` into
  // this engine from row dst_row, column dst_col, converting to the columns' kinds; rows past
  // the end are appended with initial values in the other columns. Nothing changes when a
  // value does not convert. 1 or -1.
  int CopyBlock(const DwEngine& src, long src_row1, int src_col1, long src_row2, int src_col2,
                long dst_row, int dst_col);
  // The engine of the drop-down DataWindow of column `column`; its list is retrieved (when it
  // has a SELECT without arguments) when this engine gets its first row. 1 or -1.
  int GetChild(std::u16string_view column, DwEngine*& child);
  // The drop-down DataWindow of column `column` when it exists already (nothing is created or
  // retrieved), else nullptr: for readers that only show the list's values.
  const DwEngine* FindChild(std::u16string_view column) const;

  // --- SQL and properties -------------------------------------------------------------------
  std::u16string GetSQLSelect() const;
  // 1, or -1 when there is no object or the text is not exactly one SELECT.
  int SetSQLSelect(std::u16string_view sql);
  std::u16string Describe(std::u16string_view attributes) const;
  std::u16string Modify(std::u16string_view assignments);
  // A presentation property (colour, visible flag, ...) of visible row `row`: its constant, or
  // its expression evaluated on that row, as text ("12278274" for rgb(2,90,187)). The constant
  // stands where the expression does not compile, gives null, or the row does not exist.
  std::u16string PropertyValue(const DwPropValue& p, long row) const;

 private:
  friend struct DwRows;
  class RowView;
  struct SortKey;

  void Install(std::optional<DwDefinition> def);
  void Recompile();
  void AttachRows(std::shared_ptr<DwRows> rows);
  void DetachRows();
  // Runs rowsreplaced on every engine of the rows.
  void RowsReplaced();
  // Sizes the columns whose width follows their values (DwLook::fit_max) to the rows.
  void FitWidths();
  // Slot of `row` in `buf`, or -1.
  std::int64_t Slot(long row, DwBuffer buf) const;
  // Column index: columns first, then computed fields; -1 when none.
  int ResolveColumn(DwCol col) const;
  Value ReadCell(std::uint32_t slot, int index) const;
  void ClampCurrent();
  void RowsArrived(bool had_rows);
  int MoveFocus(long row);

  const DwRegistry* registry_;
  std::u16string data_object_;
  std::optional<DwDefinition> def_;
  std::unique_ptr<DwCompiled> compiled_;
  std::shared_ptr<DwRows> rows_;
  Transaction* trans_ = nullptr;
  long current_ = 0;
  bool redraw_ = true;
  std::vector<std::pair<std::u16string, std::unique_ptr<DwEngine>>> children_;
  static constexpr int kMaxChildDepth = 4;
  int child_depth_ = 0;
  // Which retrieval argument each parameter of the SELECT takes, as last worked out for this
  // SELECT and these argument names; a window retrieves the same object again and again.
  struct ParameterOrder {
    std::u16string select;
    std::vector<std::u16string> names;
    std::vector<int> order;
  };
  std::optional<ParameterOrder> parameter_order_;
  // Property expressions compiled for PropertyValue, by text; emptied when the object changes.
  mutable std::vector<std::pair<std::u16string, std::optional<Expression>>> property_exprs_;
};

}  // namespace pb
