// dorvex validate: runs one field validator over texts given as arguments or as the lines of
// standard input, so that an office can check a column exported from its records.
//
// Input is UTF-8 and decoded strictly: a text that is not valid UTF-8 is reported on its own
// line of output (the other texts are still checked) and makes the exit code 1. Standard input
// may come from a Windows export, so a leading byte-order mark and the CR of CRLF line ends are
// dropped. Without texts the lines of standard input are read, unless it is a terminal: then
// nobody is typing them on purpose and it is a usage error.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/pb/text/utf.h"
#include "quality/validators/validator_table.h"

namespace dorvex_cli {
namespace {

constexpr char kCmd[] = "validate";

struct ValidateOptions {
  std::string kind;
  std::vector<std::string> texts;
  bool json = false;
};

struct Input {
  std::string_view bytes;
  std::size_t number;  // 1-based line of standard input or argument position
};

// "blank (the text without blanks), name (a person's name), ..."; with `with_help` false the
// names alone.
std::string KindList(bool with_help) {
  std::string list;
  for (const quality::Validator& v : quality::Validators()) {
    if (!list.empty()) list += ", ";
    list += v.name;
    if (with_help) (list += " (").append(v.help) += ")";
  }
  return list;
}

std::string ReadAll(std::FILE* in) {
  std::string all;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) all.append(buf, n);
  return all;
}

// Lines of `all` without their LF or CRLF; a last line without a line end counts, an empty
// remainder after the last line end does not. A UTF-8 byte-order mark in front is dropped.
std::vector<Input> SplitLines(std::string_view all) {
  if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);
  std::vector<Input> lines;
  std::size_t number = 0;
  while (!all.empty()) {
    const std::size_t nl = all.find('\n');
    std::string_view line = all.substr(0, nl);
    all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({line, ++number});
  }
  return lines;
}

// Standard output in blocks of many lines: it writes each line as soon as it is complete, which
// for a long list of texts would cost a system call a line.
class Output {
 public:
  ~Output() { Flush(); }
  void Write(std::string_view s) {
    block_ += s;
    if (block_.size() >= 1 << 16) Flush();
  }
  void Flush() {
    std::fwrite(block_.data(), 1, block_.size(), stdout);
    block_.clear();
  }

 private:
  std::string block_;
};

int RunValidate(const ValidateOptions& o) {
  const std::string kinds = KindList(false);
  const quality::Validator* validator = quality::FindValidator(o.kind);
  if (o.kind.empty()) return UsageError(kCmd, "KIND is required (" + kinds + ")");
  if (!validator) return UsageError(kCmd, "unknown KIND '" + o.kind + "' (" + kinds + ")");

  const bool from_stdin = o.texts.empty() || (o.texts.size() == 1 && o.texts[0] == "-");
  if (o.texts.empty() && ::isatty(STDIN_FILENO)) {
    return UsageError(kCmd, "no texts: give them as arguments, or pipe them in one per line");
  }
  std::string stdin_text;
  std::vector<Input> inputs;
  if (from_stdin) {
    stdin_text = ReadAll(stdin);
    inputs = SplitLines(stdin_text);
  } else {
    for (std::size_t i = 0; i < o.texts.size(); ++i) inputs.push_back({o.texts[i], i + 1});
  }

  bool malformed_seen = false;
  Output out;
  if (o.json) out.Write("[");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    const std::optional<std::u16string> text = pb::Utf8ToUtf16Strict(in.bytes);
    const std::string where = std::string(from_stdin ? "line " : "argument ") +
                              std::to_string(in.number) + ": malformed UTF-8";
    std::string line;
    if (!text) malformed_seen = true;
    if (o.json) {
      Json obj = Json::object();
      if (!text) {
        // The bytes are shown with U+FFFD in place of what cannot be decoded, so that the
        // office can still find the row.
        obj["input"] = pb::Utf16ToUtf8(pb::Utf8ToUtf16(in.bytes));
        obj["result"] = nullptr;
        obj["error"] = where;
      } else {
        const quality::ValidatorAnswer r = validator->check(*text);
        obj["input"] = std::string(in.bytes);
        obj["result"] = r.text ? Json(pb::Utf16ToUtf8(*r.text)) : Json(r.fault);
      }
      line = (i == 0 ? "\n  " : ",\n  ") + JsonLine(obj);
    } else if (!text) {
      line = "error\t" + where + "\n";
    } else {
      const quality::ValidatorAnswer r = validator->check(*text);
      const std::string answer = r.text ? pb::Utf16ToUtf8(*r.text) : r.fault ? "malformed" : "ok";
      line = answer + "\t" + std::string(in.bytes) + "\n";
    }
    out.Write(line);
  }
  if (o.json) out.Write(inputs.empty() ? "]\n" : "\n]\n");
  out.Flush();
  if (malformed_seen) return Failed(kCmd, "some texts are not valid UTF-8");
  return kExitOk;
}

}  // namespace

Command AddValidate(CLI::App& app) {
  auto o = std::make_shared<ValidateOptions>();
  CLI::App* cmd = AddCommand(
      app, "validate", "check field texts: each is ok or malformed",
      "Checks each text as the client's record forms check a field: prints \"ok\" or "
      "\"malformed\" and the text, one line each (blank prints the text without blanks). A "
      "text that is not valid UTF-8 is reported in its place and makes the exit code 1. "
      "Standard input may come from a Windows export: a byte-order mark and CRLF line ends "
      "are taken as they come.",
      "  dorvex validate sfzh 110101199003071234 11010119900307123X\n"
      "  cut -f3 persons.txt | dorvex validate name --json\n");
  cmd->add_option("KIND", o->kind, Wrap("which check: " + KindList(true)))->type_name("");
  cmd->add_option("TEXT", o->texts,
                  Wrap("the texts to check; '-' or none: the lines of standard input. A text that "
                  "begins with '-' goes after '--'"))
      ->type_name("");
  AddFlag(*cmd, "--json", o->json,
          "print a JSON array of {\"input\", \"result\"}: result true when the text is "
          "malformed");
  return {cmd, [o] { return RunValidate(*o); }, &o->texts};
}

}  // namespace dorvex_cli
