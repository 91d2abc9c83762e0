// The browser server's request reader on any bytes: never a crash, and a head it reads whole is
// read the same whatever follows it and whichever way it arrives. A head read is within its
// bounds, ends with its blank line, and every shorter piece of it is still arriving (a head
// refused only because it came in pieces would refuse the page's own requests now and then).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pb/live/http_request.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view data) {
  std::fprintf(stderr, "%s: [%.*s]\n", what, static_cast<int>(data.size()), data.data());
  std::abort();
}

bool Same(const pb::http::Request& a, const pb::http::Request& b) {
  return a.method == b.method && a.path == b.path && a.query == b.query && a.headers == b.headers &&
         a.body_length == b.body_length && a.head_length == b.head_length &&
         a.keep_alive == b.keep_alive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  pb::http::Request r;
  const pb::http::Parse p = pb::http::ParseHead(in, r);
  if (p != pb::http::Parse::kComplete) return 0;
  const std::size_t head = r.head_length;
  if (head == 0 || head > in.size() || head > pb::http::kMaxHead + 4)
    Fail("a head past its bytes", in);
  if (r.body_length > pb::http::kMaxBody) Fail("a body past its bound", in);
  if (in.substr(0, head).back() != '\n') Fail("a head that does not end a line", in);
  for (const auto& [name, value] : r.headers) {
    for (char c : name) {
      if (c >= 'A' && c <= 'Z') Fail("a header name not in lower case", in);
    }
  }
  pb::http::Request alone;
  if (pb::http::ParseHead(in.substr(0, head), alone) != pb::http::Parse::kComplete ||
      !Same(alone, r)) {
    Fail("the head reads otherwise without what follows it", in);
  }
  for (std::size_t cut : {head - 1, head / 2, std::size_t{1}}) {
    if (cut == 0 || cut >= head) continue;
    pb::http::Request part;
    if (pb::http::ParseHead(in.substr(0, cut), part) != pb::http::Parse::kIncomplete) {
      Fail("a piece of a good head is refused", in.substr(0, cut));
    }
  }
  bool found = false;
  pb::http::QueryValue(r.query, "since", &found);
  pb::http::QueryValue(r.query, "wait", &found);
  const std::string answer =
      pb::http::Response(200, "text/plain", in.substr(head), {}, !r.keep_alive);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) Fail("an answer without its status", answer);
  return 0;
}
