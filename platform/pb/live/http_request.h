// One HTTP/1.1 request as the local user-interface server reads it off a connection.
//
// Strict on purpose: the only client is the server's own page in a browser on this computer, so
// whatever a browser would not send (a chunked body, two lengths, a line without a colon, a head
// past its bound) is refused rather than guessed at. The connection of a refused request is
// closed, so that no unread remainder is ever taken for the next request.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb::http {

inline constexpr std::size_t kMaxHead = 16 * 1024;
inline constexpr std::size_t kMaxBody = 64 * 1024;

struct Request {
  std::string method;
  std::string path;                                          // the target up to its '?'
  std::string query;                                         // after the '?', as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::size_t body_length = 0;
  std::size_t head_length = 0;  // the bytes of the request line and headers, blank line included
  bool keep_alive = true;

  // The value of header `name` (lower case); "" when absent.
  std::string_view Header(std::string_view name) const;
};

enum class Parse {
  kIncomplete,  // the head has not all arrived yet
  kComplete,    // the head is read; body_length more bytes follow it
  kBad,         // 400: not a request this server reads
  kTooLarge,    // 431 or 413: the head or the announced body is past its bound
  kUnsupported  // 501: a transfer coding
};

// Reads the head at the start of `data`.
Parse ParseHead(std::string_view data, Request& out);

// The value of `name` in a query string ("a=1&b=2"), undecoded; `found` tells an empty value
// from an absent one.
std::string_view QueryValue(std::string_view query, std::string_view name, bool* found = nullptr);

// A whole response: status line, the headers given, Content-Length and, when `close`,
// Connection: close.
std::string Response(int status, std::string_view type, std::string_view body,
                     const std::vector<std::pair<std::string, std::string>>& headers, bool close);

}  // namespace pb::http
