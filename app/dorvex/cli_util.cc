#include "app/dorvex/cli_util.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/pb/core/strings.h"
#include "platform/pb/text/utf.h"

namespace dorvex_cli {

bool ParseWhole(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  // The largest 64-bit value has 20 digits. Leading zeros count towards that length.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, so v can neither pass max nor wrap. With max 2147483647
    // and v 214748364, a 7 is accepted, but an 8 is refused because (max - 8) / 10 is 214748363.
    // The d > max test keeps max - d from wrapping.
    if (d > max || v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

bool ParseInt32(std::string_view text, std::int32_t& out) {
  std::uint64_t v = 0;
  if (!ParseWhole(text, 2147483647u, v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ParseDay(std::string_view text, pb::Date& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::uint64_t y = 0, m = 0, d = 0;
  if (!ParseWhole(text.substr(0, 4), 9999, y) || !ParseWhole(text.substr(5, 2), 99, m) ||
      !ParseWhole(text.substr(8, 2), 99, d)) {
    return false;
  }
  // The digit checks let 2026-02-30 through; the calendar check refuses it before a date is built.
  if (!pb::Date::IsValidYmd(int(y), int(m), int(d))) return false;
  out = pb::Date::FromYmd(int(y), int(m), int(d));
  return true;
}

void WriteWholeLines() {
  // Line-buffered, a write ends at the last line end it was given; the buffer holds the longest
  // line dorvex writes (a JSON document is one line), so that none is cut. Standard error is
  // unbuffered and each notice is written by one call.
  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOLBF, sizeof buffer);
}

void Notice(std::string_view cmd, std::string_view text) {
  std::fprintf(stderr, "dorvex%s%.*s: %.*s\n", cmd.empty() ? "" : " ",
               static_cast<int>(cmd.size()), cmd.data(), static_cast<int>(text.size()),
               text.data());
}

int UsageError(std::string_view cmd, std::string_view problem) {
  Notice(cmd, problem);
  std::fprintf(stderr, "see 'dorvex%s%.*s --help'\n", cmd.empty() ? "" : " ",
               static_cast<int>(cmd.size()), cmd.data());
  return kExitUsage;
}

int Failed(std::string_view cmd, std::string_view problem) {
  Notice(cmd, problem);
  return kExitFailed;
}

std::string UnreadableFile(const std::string& path) {
  std::error_code ec;
  const char* reason = nullptr;
  if (!std::filesystem::exists(path, ec)) {
    reason = "no such file";
  } else if (std::filesystem::is_directory(path, ec)) {
    reason = "it is a folder";
  } else if (::access(path.c_str(), R_OK) != 0) {
    reason = std::strerror(errno);
  }
  return reason ? "cannot read " + path + ": " + reason : "";
}

int Outcome::Finish() const {
  // Failures print in the order they were added and stay in the list, so a second call would print
  // them again.
  for (const std::string& f : failures_) Notice(cmd_, f);
  return failures_.empty() ? kExitOk : kExitFailed;
}

Json JsonOf(const pb::Value& v) {
  if (v.is_null()) return nullptr;
  if (v.kind() == pb::Kind::Long) return v.long_value();
  const std::string text = pb::Utf16ToUtf8(pb::StringOf(v));
  // With exceptions off, a failed parse gives a discarded value, which is not a number, and the
  // text is returned instead.
  if (v.is_numeric()) {
    // A decimal keeps the digits String() writes; only a text JSON cannot read stays a text.
    Json n = Json::parse(text, nullptr, false);
    if (n.is_number()) return n;
  }
  return text;
}

Json JsonOf(std::u16string_view text) { return pb::Utf16ToUtf8(text); }

std::string JsonLine(const Json& doc) {
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void WriteJson(const Json& doc) {
  const std::string s = JsonLine(doc) + "\n";
  std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace dorvex_cli
