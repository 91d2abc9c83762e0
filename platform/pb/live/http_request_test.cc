// The request reader: where a request's head and body end, and what it refuses rather than
// guess at.
#include "platform/pb/live/http_request.h"

#include <gtest/gtest.h>

namespace pb::http {
namespace {

TEST(HttpRequest, ReadsTheHeadAndTellsWhereTheBodyEnds) {
  const std::string text =
      "POST /act?since=4&wait HTTP/1.1\r\nHost: 127.0.0.1:80\r\nContent-Length: 2\r\n"
      "X-Dorvex-Token:  abc \r\n\r\n{}GET";
  Request r;
  ASSERT_EQ(ParseHead(text, r), Parse::kComplete);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/act");
  EXPECT_EQ(r.Header("host"), "127.0.0.1:80");
  EXPECT_EQ(r.Header("x-dorvex-token"), "abc");
  EXPECT_EQ(text.substr(r.head_length, r.body_length), "{}");
  EXPECT_TRUE(r.keep_alive);
  bool found = false;
  EXPECT_EQ(QueryValue(r.query, "since", &found), "4");
  EXPECT_TRUE(found);
  EXPECT_EQ(QueryValue(r.query, "wait", &found), "");
  EXPECT_TRUE(found);
  QueryValue(r.query, "sin", &found);
  EXPECT_FALSE(found);
}

TEST(HttpRequest, RefusesWhatItWouldHaveToGuessAt) {
  struct Case {
    const char* what;
    std::string text;
    Parse want;
  };
  const std::string ok = "GET / HTTP/1.1\r\nHost: h\r\n";
  const std::vector<Case> cases = {
      {"a head still arriving", ok, Parse::kIncomplete},
      {"a head past its bound", "GET / HTTP/1.1\r\nX: " + std::string(kMaxHead, 'x'),
       Parse::kTooLarge},
      {"a whole head past its bound",
       "GET / HTTP/1.1\r\nX: " + std::string(kMaxHead, 'x') + "\r\n\r\n", Parse::kTooLarge},
      {"a body past its bound", ok + "Content-Length: 65537\r\n\r\n", Parse::kTooLarge},
      {"a chunked body", ok + "Transfer-Encoding: chunked\r\n\r\n", Parse::kUnsupported},
      {"two lengths", ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", Parse::kBad},
      {"a signed length", ok + "Content-Length: +1\r\n\r\n", Parse::kBad},
      {"a length of many digits", ok + "Content-Length: 0000000001\r\n\r\n", Parse::kBad},
      {"two hosts", ok + "Host: other\r\n\r\n", Parse::kBad},
      {"a line without a colon", ok + "nonsense\r\n\r\n", Parse::kBad},
      {"a name with a blank", ok + "X Y: 1\r\n\r\n", Parse::kBad},
      {"a control character in a value",
       ok + "X: a\x01"
            "b\r\n\r\n",
       Parse::kBad},
      {"an absolute target", "GET http://h/ HTTP/1.1\r\n\r\n", Parse::kBad},
      {"another protocol", "GET / HTTP/2.0\r\n\r\n", Parse::kBad},
      {"no version", "GET /\r\n\r\n", Parse::kBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request r;
    EXPECT_EQ(ParseHead(c.text, r), c.want);
  }
  Request r;
  ASSERT_EQ(ParseHead("GET / HTTP/1.0\r\n\r\n", r), Parse::kComplete);
  EXPECT_FALSE(r.keep_alive);
  ASSERT_EQ(ParseHead(ok + "Connection: keep-alive, Close\r\n\r\n", r), Parse::kComplete);
  EXPECT_FALSE(r.keep_alive);
}

}  // namespace
}  // namespace pb::http
