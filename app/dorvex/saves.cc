#include "app/dorvex/saves.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "platform/pb/sql/sql_factory.h"
#include "platform/pb/text/utf.h"

namespace dorvex_cli {
namespace {

// The words of a statement's head, lower case: enough to find the table it changes.
std::vector<std::string> HeadWords(std::string_view sql, std::size_t count) {
  // A word ends at a blank or at "(", and a "(" where a word should start ends the scan. "INSERT
  // INTO t(a)" gives insert, into, t, so fewer than `count` words may come back.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (words.size() < count && i < sql.size()) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::string w;
    while (i < sql.size() && !std::isspace(static_cast<unsigned char>(sql[i])) && sql[i] != '(') {
      w += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
    }
    if (w.empty()) break;
    words.push_back(std::move(w));
  }
  return words;
}

// A table's name as the summary writes it: "tc_ge_personinfo" and tc_ge_personinfo are one.
std::string Unquoted(std::string name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

// The table an INSERT, UPDATE or DELETE changes; "a table" when the text does not say plainly.
std::string TableOf(std::u16string_view sql) {
  const std::vector<std::string> w = HeadWords(pb::Utf16ToUtf8(sql), 4);
  if (w.size() >= 2 && w[0] == "update") return Unquoted(w[1]);
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] == "into" || w[i] == "from") return Unquoted(w[i + 1]);
  }
  return "a table";
}

}  // namespace

std::string UnreadableDatabase(const std::string& db) {
  return pb::IsFileDatabase(db) ? UnreadableFile(db) : "";
}

std::string WhyNotWritable(const std::string& db) {
  std::error_code ec;
  if (!pb::IsFileDatabase(db) || !std::filesystem::is_regular_file(db, ec)) return "";
  if (::access(db.c_str(), W_OK) != 0) return db + " is read-only";
  std::filesystem::path dir = std::filesystem::path(db).parent_path();
  if (dir.empty()) dir = ".";
  // The database writes its journal beside the file.
  if (::access(dir.c_str(), W_OK) != 0) return "the folder of " + db + " cannot be written";
  return "";
}

SaveWatch::SaveWatch(pb::Transaction& t) : t_(t) {
  t_.SetWriteFailureHook([this](std::u16string_view sql, std::u16string_view error) {
    ++refused_[sql == u"COMMIT" ? std::string() : TableOf(sql)];
    // A lost connection is named once, by the first refusal's words; the later ones only say
    // in other words that there is no connection.
    if (t_.ConnectionLost()) {
      if (lost_) return;
      lost_ = true;
    }
    std::string reason = pb::Utf16ToUtf8(t_.Reason(error));
    if (reason.empty()) reason = "no reason given";
    if (std::find(reasons_.begin(), reasons_.end(), reason) == reasons_.end())
      reasons_.push_back(std::move(reason));
  });
}

SaveWatch::~SaveWatch() { t_.SetWriteFailureHook({}); }

std::string SaveWatch::Summary() const {
  std::string s;
  for (const auto& [table, n] : refused_) {
    // The empty name sorts first in the map, so it is skipped here and commits are added at the
    // end.
    if (table.empty()) continue;
    s += (s.empty() ? "" : ", ") + std::to_string(n) + (n == 1 ? " change" : " changes") +
         " to " + table;
  }
  if (auto it = refused_.find(""); it != refused_.end()) {
    s += (s.empty() ? "" : ", ") + std::to_string(it->second) +
         (it->second == 1 ? " commit" : " commits");
  }
  return s;
}

std::string SaveWatch::Failure(const std::string& read_only) const {
  if (!any()) return "";
  if (!read_only.empty()) return "nothing was saved (" + read_only + "); not saved: " + Summary();
  // A run meets the same refusal many times, and a few different ones at most; a log needs each
  // once, and not a page of them.
  constexpr std::size_t kShown = 3;
  std::string why;
  for (std::size_t i = 0; i < reasons_.size() && i < kShown; ++i)
    why += (i ? "; " : "") + reasons_[i];
  if (reasons_.size() > kShown)
    why += "; and " + std::to_string(reasons_.size() - kShown) + " more";
  return "the database refused writes (" + why + "); not saved: " + Summary();
}

}  // namespace dorvex_cli
