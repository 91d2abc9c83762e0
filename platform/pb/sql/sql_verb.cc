// What a statement does to the open transaction, told by its first keywords (see sql_verb.h).
#include "platform/pb/sql/sql_verb.h"

#include <string>
#include <vector>

namespace pb {
namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

}  // namespace

// The first `count` keywords of a statement, ASCII lower-cased, skipping blanks, comments and
// opening parentheses in front of each.
std::vector<std::string> Keywords(std::u16string_view s, int count) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (static_cast<int>(words.size()) < count) {
    while (i < s.size()) {
      if (IsSpace(s[i]) || s[i] == u'(') {
        ++i;
      } else if (s.substr(i, 2) == u"--") {
        while (i < s.size() && s[i] != u'\n') ++i;
      } else if (s.substr(i, 2) == u"/*") {
        const std::size_t end = s.find(u"*/", i + 2);
        i = end == std::u16string_view::npos ? s.size() : end + 2;
      } else {
        break;
      }
    }
    std::string word;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z'))) {
      word.push_back(static_cast<char>(s[i] | 0x20));
      ++i;
    }
    if (word.empty()) break;
    words.push_back(std::move(word));
  }
  words.resize(count);
  return words;
}

Verb VerbOf(std::u16string_view sql) {
  const std::vector<std::string> w = Keywords(sql, 3);
  if (w[0] == "commit" || w[0] == "end") return Verb::kCommit;
  if (w[0] == "rollback") {
    const bool to = w[1] == "to" || (w[1] == "transaction" && w[2] == "to");
    return to ? Verb::kSavepoint : Verb::kRollback;
  }
  if (w[0] == "begin") return Verb::kBegin;
  if (w[0] == "savepoint" || w[0] == "release") return Verb::kSavepoint;
  if (w[0] == "insert" || w[0] == "update" || w[0] == "delete" || w[0] == "replace" ||
      w[0] == "with")
    return Verb::kChange;
  return Verb::kOther;
}

}  // namespace pb
