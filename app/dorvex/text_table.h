// A text table for the terminal: every column as wide as its widest cell in display columns
// (see display_width.h), cells apart by two blanks, numbers right-aligned under their headers.
#pragma once

#include <string>
#include <vector>

namespace dorvex_cli {

class TextTable {
 public:
  enum class Align { kLeft, kRight };
  struct Column {
    std::string header;
    Align align = Align::kLeft;
  };

  explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

  // REQUIRES: cells.size() == the number of columns.
  void Add(std::vector<std::string> cells);

  // The header line and the rows, each line started by `indent` and ended by a line end;
  // trailing blanks are dropped.
  std::string Render(const std::string& indent) const;

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace dorvex_cli
