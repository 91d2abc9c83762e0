// The request reader of the local user-interface server (see http_request.h).
#include "platform/pb/live/http_request.h"

#include <algorithm>

namespace pb::http {
namespace {

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view part = Trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (part.size() == token.size() &&
        std::equal(part.begin(), part.end(), token.begin(),
                   [](char a, char b) { return Lower(a) == Lower(b); })) {
      return true;
    }
  }
  return false;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

}  // namespace

std::string_view Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

Parse ParseHead(std::string_view data, Request& out) {
  out = Request();
  const std::size_t end = data.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    return data.size() > kMaxHead ? Parse::kTooLarge : Parse::kIncomplete;
  }
  if (end + 4 > kMaxHead) return Parse::kTooLarge;
  out.head_length = end + 4;
  std::string_view head = data.substr(0, end + 2);  // each line ends in CRLF

  auto next_line = [&head]() {
    const std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    return line;
  };
  // The request line: METHOD SP TARGET SP HTTP/1.x
  const std::string_view line = next_line();
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp1 == 0 || sp2 == sp1) return Parse::kBad;
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return Parse::kBad;
  if (target.empty() || target.front() != '/') return Parse::kBad;
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return Parse::kBad;
  }
  if (version == "HTTP/1.0") {
    out.keep_alive = false;
  } else if (version != "HTTP/1.1") {
    return Parse::kBad;
  }
  out.method = method;
  const std::size_t q = target.find('?');
  out.path = target.substr(0, q);
  if (q != std::string_view::npos) out.query = target.substr(q + 1);

  bool has_length = false;
  while (!head.empty()) {
    const std::string_view field = next_line();
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) return Parse::kBad;
    const std::string_view name = field.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return Parse::kBad;
    const std::string_view value = Trim(field.substr(colon + 1));
    for (char c : value) {
      if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f) return Parse::kBad;
    }
    std::string lower(name);
    for (char& c : lower) c = Lower(c);
    if (lower == "transfer-encoding") return Parse::kUnsupported;
    if (lower == "content-length") {
      // One length, digits only: two readers must never disagree on where the body ends.
      if (has_length || value.empty() || value.size() > 9 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Parse::kBad;
      }
      has_length = true;
      out.body_length = std::stoul(std::string(value));
    }
    if (lower == "host" && !out.Header("host").empty()) return Parse::kBad;
    if (lower == "connection" && HasToken(value, "close")) out.keep_alive = false;
    out.headers.emplace_back(std::move(lower), value);
  }
  if (out.body_length > kMaxBody) return Parse::kTooLarge;
  return Parse::kComplete;
}

std::string_view QueryValue(std::string_view query, std::string_view name, bool* found) {
  if (found) *found = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = part.find('=');
    if (part.substr(0, eq) != name) continue;
    if (found) *found = true;
    return eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
  }
  return {};
}

std::string Response(int status, std::string_view type, std::string_view body,
                     const std::vector<std::pair<std::string, std::string>>& headers, bool close) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  for (const auto& [k, v] : headers) out += k + ": " + v + "\r\n";
  if (!type.empty()) out += "Content-Type: " + std::string(type) + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
  out += body;
  return out;
}

}  // namespace pb::http
