// The compiled expressions of one engine's object (internal to the engine): computed fields,
// the filter and the sort keys, and the schema that tells the expression compiler what a name
// means. Columns are indexes 0..n-1, computed fields n.. after them.
//
// A computed field may read columns and the computed fields defined before it, never itself or
// a later one, so evaluating one can neither loop nor recurse deeper than the field count.
#pragma once

#include <optional>
#include <vector>

#include "platform/pb/dw/dw_def.h"
#include "platform/pb/expr/expr.h"

namespace pb {

class DwCompiled : public ExprSchema {
 public:
  // REQUIRES `def` to outlive this object. Compiles the computed fields; one that does not
  // compile reads as null.
  explicit DwCompiled(const DwDefinition& def);

  int FindColumn(std::u16string_view name) const override;
  Kind ColumnKind(int index) const override;

  int column_count() const { return int(def_.columns.size()); }
  const std::optional<Expression>& compute(int index) const { return computes_[index]; }

  struct SortKey {
    int column = -1;                  // a column or computed field read directly, or
    std::optional<Expression> expr;   // an expression
    bool descending = false;
  };
  std::optional<Expression> filter;
  std::vector<SortKey> sort;

  // Parses a sort text; nullopt when a key does not compile. "" gives no keys.
  std::optional<std::vector<SortKey>> CompileSort(std::u16string_view spec) const;

 private:
  const DwDefinition& def_;
  std::vector<std::optional<Expression>> computes_;
  std::vector<Kind> compute_kinds_;
  int visible_computes_ = 0;  // while compiling field i, only fields before it are names
};

}  // namespace pb
