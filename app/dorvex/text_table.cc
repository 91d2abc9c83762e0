/*
 * Collects rows and lays them out as aligned text. Render first measures the header and every row,
 * since a column's width is known only after its last cell, and then writes the lines.
 */
#include "app/dorvex/text_table.h"

#include <algorithm>
#include <cassert>

#include "app/dorvex/display_width.h"

namespace dorvex_cli {

void TextTable::Add(std::vector<std::string> cells) {
  // Render reads one cell per column from each row, so a shorter row would be read past its end.
  assert(cells.size() == columns_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::Render(const std::string& indent) const {
  std::vector<int> width(columns_.size(), 0);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    width[c] = DisplayWidth(columns_[c].header);
    for (const auto& row : rows_) width[c] = std::max(width[c], DisplayWidth(row[c]));
  }
  std::string out;
  auto line = [&](auto cell) {
    std::string s = indent;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c > 0) s += "  ";
      s += columns_[c].align == Align::kRight ? PadLeft(cell(c), width[c])
                                              : PadRight(cell(c), width[c]);
    }
    // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    out += s + "\n";
  };
  line([&](std::size_t c) { return columns_[c].header; });
  for (const auto& row : rows_) line([&](std::size_t c) { return row[c]; });
  return out;
}

}  // namespace dorvex_cli
