// What the probe reads back from the web service, on any bytes. The first byte picks:
// - even: a reply read back (ReadReplyAttributes) as the dorvex command and the tests read it:
//   never a crash, no value holds a character XML cannot, and attributes read, written again
//   with the reply's escapes, read back the same;
// - odd: the web service's answer to a request, served by the web-service double on this
//   computer: the probe gets the answer up to its first NUL, cut to 65534 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/broadband/web_service.h"
#include "probe/cgi_request.h"
#include "probe/reply_reader.h"
#include "probe/settings.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s:\n[%.*s]\n[%.*s]\n", what, static_cast<int>(a.size()), a.data(),
               static_cast<int>(b.size()), b.data());
  std::abort();
}

std::string Escaped(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // A control character read from a reference goes back as one: written as it is, a tab
        // or line end would read as a blank.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
          out += c;
        }
    }
  }
  return out;
}

void CheckReply(const std::string& reply) {
  const std::map<std::string, std::string> a = ReadReplyAttributes(reply);
  if (a.empty()) return;
  std::string again = "<ValueObject";
  for (const auto& [name, value] : a) {
    // XML holds no other control character, written or referenced.
    for (unsigned char c : value) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        Fail("a control character read", reply, value);
    }
    // Only names the reply writes round-trip: a name is whatever stands before its "='".
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_") != std::string::npos) {
      return;
    }
    again += " " + name + "='" + Escaped(value) + "'";
  }
  again += " />";
  if (ReadReplyAttributes(again) != a) Fail("attributes do not read back", reply, again);
}

broadband::WebServiceDouble& Service() {
  static broadband::WebServiceDouble* service = [] {
    auto* s = new broadband::WebServiceDouble(broadband::WebServiceOptions{});
    if (!s->Start()) std::abort();
    return s;
  }();
  return *service;
}

void CheckAnswer(std::string_view answer) {
  broadband::WebServiceDouble& service = Service();
  broadband::WebServiceOptions o = service.Options();
  o.log_answer = std::string(answer);
  service.SetOptions(o);
  service.ClearRequests();
  const std::string url = service.BaseUrl() + "/Entry.cgi?service=WRITE_LOG";
  const std::string got = SendCgiRequest(url.c_str(), "log=x", ProbeSettings{});
  std::string_view want = answer.substr(0, answer.find('\0'));
  want = want.substr(0, 65534);
  if (got != want) Fail("the probe read another answer", want, got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckReply(std::string(rest));
  } else {
    CheckAnswer(rest);
  }
  return 0;
}
