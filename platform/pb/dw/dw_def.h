// The definition of one DataWindow object: its style, data source, columns, computed fields,
// text objects and update properties.
//
// A definition is plain data, read from a definition file (dw_format.h) and kept by the registry
// (dw_registry.h). An engine copies the definition it is given, because Modify changes the
// engine's copy (its SELECT, tags, texts) and never the registered original. Names of objects,
// columns and fields compare without regard to ASCII case, as the runtime does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pb/core/value.h"
#include "platform/pb/dw/dw_presentation.h"

namespace pb {

enum class DwStyle : std::uint8_t { Grid, Freeform, Tabular };
enum class DwSource : std::uint8_t { Select, External };

// The kind a column type text ("char(100)", "number", "long", "decimal(2)", "date",
// "datetime") stores; nullopt for a text the engine does not know.
std::optional<Kind> KindOfTypeText(std::u16string_view type_text);

// Drop-down DataWindow edit style: the child object lists values of `data_column`, showing
// `display_column`.
struct DwDropDown {
  std::u16string object;
  std::u16string data_column;
  std::u16string display_column;
};

struct DwColumn {
  std::u16string name;
  std::u16string dbname;       // "table.column" or "column"; empty means the name
  std::u16string type_text;    // as written, e.g. "char(100)"
  Kind kind = Kind::Text;      // from type_text
  std::u16string tag;
  std::optional<std::u16string> initial;  // text of the initial value; absent: null
  std::u16string format;       // display format; empty: "[GENERAL]"
  std::optional<DwDropDown> dropdown;
  bool key = false;
  bool updatable = false;
  bool suppress = false;       // suppress repeated values in the display
  DwLook look;
};

struct DwCompute {
  std::u16string name;
  std::u16string expression;
  std::u16string format;
  DwLook look;
};

// A text object, such as the header "<col>_t" of a column, or a group box with its title.
struct DwText {
  std::u16string name;
  std::u16string text;
  DwLook look;
  bool group_box = false;
};

struct DwArgument {
  std::u16string name;   // as written in the SELECT after ':'
  Kind kind = Kind::Text;
  std::u16string type_text;
};

struct DwDefinition {
  std::u16string name;
  DwStyle style = DwStyle::Grid;
  DwSource source = DwSource::External;
  std::u16string select;               // for DwSource::Select
  std::vector<DwArgument> arguments;
  std::u16string update_table;         // empty: none
  bool read_only = false;
  // The object's own filter and sort texts (usually none); an engine's copy holds the texts
  // SetFilter / SetSort set.
  std::u16string filter;
  std::u16string sort;
  std::vector<DwColumn> columns;
  std::vector<DwCompute> computes;
  std::vector<DwText> texts;
  std::vector<DwLine> lines;

  // Presentation: band heights and the object's background colour.
  DwBands bands;
  DwPropValue color{u"1073741824", u""};

  // 0-based index of the column named `name` (any case), -1 when there is none.
  int FindColumn(std::u16string_view name) const;
  int FindCompute(std::u16string_view name) const;
  int FindText(std::u16string_view name) const;
  int FindLine(std::u16string_view name) const;
  // True when a column, computed field, text or line is called `name`.
  bool HasObject(std::u16string_view name) const;
};

// True when `sql` is exactly one read-only query: it begins with SELECT or WITH, nothing but
// blanks, comments and one optional ';' follows the first statement, and no word outside quotes
// and comments makes it write or lock rows (INSERT, UPDATE, DELETE, MERGE, INTO, FOR SHARE),
// as SQLite and as PostgreSQL read its quotes, comments and names.
bool IsOneSelect(std::u16string_view sql);

// ASCII-case-insensitive equality of names.
bool NameEquals(std::u16string_view a, std::u16string_view b);
std::u16string LowerName(std::u16string_view s);

}  // namespace pb
