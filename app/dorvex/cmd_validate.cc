// dorvex validate: runs one field validator over texts given as arguments or as the lines of
// standard input, so that an office can check a column exported from its records.
//
// Input is UTF-8 and decoded strictly: a text that is not valid UTF-8 is reported on its own
// line of output (the other texts are still checked) and makes the exit code 1. Standard input
// may come from a Windows export, so a leading byte-order mark and the CR of CRLF line ends are
// dropped. The JSON output is written here by hand; it only needs strings, booleans and null.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dorvex/cli_util.h"
#include "app/dorvex/commands.h"
#include "platform/pb/utf.h"
#include "platform/pb/value.h"
#include "quality/validators/blank.h"
#include "quality/validators/namenorm.h"
#include "quality/validators/phone.h"
#include "quality/validators/sfzh.h"

namespace dorvex_cli {
namespace {

enum class Kind { Blank, Name, NameM, Phone, Sfzh };

struct KindName {
  std::string_view name;
  Kind kind;
};

constexpr KindName kKinds[] = {
    {"blank", Kind::Blank}, {"name", Kind::Name},   {"name_m", Kind::NameM},
    {"phone", Kind::Phone}, {"sfzh", Kind::Sfzh},
};

constexpr std::string_view kUsage =
    "usage: dorvex validate KIND [--json] [TEXT ... | -]\n"
    "\n"
    "Runs one field validator over each TEXT, or over each line of standard input with '-'.\n"
    "KIND is one of:\n"
    "  blank    f_replace_blank: the text without blanks\n"
    "  name     gf_namenorm_check: true when the name breaks the name norm\n"
    "  name_m   gf_namenorm_check_m: as name, but the enumeration comma is accepted\n"
    "  phone    gf_phone_check: true when the telephone text holds a foreign character\n"
    "  sfzh     gf_sfzh_check: true when the identity-card number is malformed\n"
    "\n"
    "Output: one line per text, the result and the input separated by a tab; with --json an\n"
    "array of objects with \"input\" and \"result\". A text that is not valid UTF-8 is reported\n"
    "in its place and makes the exit code 1. '--' ends the options.\n";

struct Input {
  std::string_view bytes;
  std::size_t number;  // 1-based line of standard input or argument position
};

// The validator's answer as it is printed: a JSON literal or a text.
struct Outcome {
  bool is_text = false;
  std::string text;     // is_text
  std::string literal;  // "true", "false", "null"
};

std::string BoolLiteral(const pb::Value& v) {
  if (v.is_null()) return "null";
  return v.boolean() ? "true" : "false";
}

Outcome Run(Kind kind, const std::u16string& text) {
  const pb::Value in = pb::Value::Text(text);
  Outcome out;
  switch (kind) {
    case Kind::Blank: {
      const pb::Value r = quality::f_replace_blank(in);
      if (r.is_null()) {
        out.literal = "null";
      } else {
        out.is_text = true;
        out.text = pb::Utf16ToUtf8(r.text());
      }
      break;
    }
    case Kind::Name:
      out.literal = quality::gf_namenorm_check(in) ? "true" : "false";
      break;
    case Kind::NameM:
      out.literal = quality::gf_namenorm_check_m(in) ? "true" : "false";
      break;
    case Kind::Phone:
      out.literal = BoolLiteral(quality::gf_phone_check(in));
      break;
    case Kind::Sfzh:
      out.literal = quality::gf_sfzh_check(in) ? "true" : "false";
      break;
  }
  return out;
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

void Write(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }

}  // namespace

int CmdValidate(Args args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    Write(kUsage);
    return 0;
  }
  if (args.empty()) {
    std::fprintf(stderr, "dorvex validate: KIND missing\n%.*s", static_cast<int>(kUsage.size()),
                 kUsage.data());
    return 2;
  }
  std::optional<Kind> kind;
  for (const KindName& k : kKinds) {
    if (args[0] == k.name) kind = k.kind;
  }
  if (!kind) {
    std::fprintf(stderr,
                 "dorvex validate: unknown KIND '%.*s' (blank, name, name_m, phone, sfzh)\n",
                 static_cast<int>(args[0].size()), args[0].data());
    return 2;
  }
  bool json = false;
  std::size_t first = 1;
  for (; first < args.size() && args[first].starts_with("--"); ++first) {
    if (args[first] == "--") {
      ++first;
      break;
    }
    if (args[first] == "--json") {
      json = true;
    } else if (args[first] == "--help") {
      Write(kUsage);
      return 0;
    } else {
      std::fprintf(stderr, "dorvex validate: unknown option '%.*s'\n",
                   static_cast<int>(args[first].size()), args[first].data());
      return 2;
    }
  }
  const Args texts = args.subspan(first);

  std::string stdin_text;
  std::vector<Input> inputs;
  const bool from_stdin = texts.size() == 1 && texts[0] == "-";
  if (from_stdin) {
    stdin_text = ReadAll(stdin);
    inputs = SplitLines(stdin_text);
  } else {
    for (std::size_t i = 0; i < texts.size(); ++i) inputs.push_back({texts[i], i + 1});
  }

  bool malformed_seen = false;
  if (json) Write("[");
  std::string line;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    line.clear();
    const std::optional<std::u16string> text = pb::Utf8ToUtf16Strict(in.bytes);
    const std::string where = std::string(from_stdin ? "line " : "argument ") +
                              std::to_string(in.number) + ": malformed UTF-8";
    if (json) {
      line += i == 0 ? "\n  " : ",\n  ";
      line += "{\"input\": ";
      if (!text) {
        malformed_seen = true;
        // The bytes are shown with U+FFFD in place of what cannot be decoded, so that the
        // office can still find the row.
        AppendJsonString(pb::Utf16ToUtf8(pb::Utf8ToUtf16(in.bytes)), line);
        line += ", \"result\": null, \"error\": ";
        AppendJsonString(where, line);
      } else {
        AppendJsonString(in.bytes, line);
        line += ", \"result\": ";
        const Outcome out = Run(*kind, *text);
        if (out.is_text) {
          AppendJsonString(out.text, line);
        } else {
          line += out.literal;
        }
      }
      line += "}";
    } else if (!text) {
      malformed_seen = true;
      line += "error\t" + where + "\n";
    } else {
      const Outcome out = Run(*kind, *text);
      line += out.is_text ? out.text : out.literal;
      line += '\t';
      line += in.bytes;
      line += '\n';
    }
    Write(line);
  }
  if (json) Write(inputs.empty() ? "]\n" : "\n]\n");
  if (malformed_seen) {
    std::fprintf(stderr, "dorvex validate: some texts are not valid UTF-8\n");
    return 1;
  }
  return 0;
}

}  // namespace dorvex_cli
