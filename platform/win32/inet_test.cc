// The HTTP layer against the local web-service double: what goes on the wire, and every way a
// request can fail (all of them give FALSE and an empty answer, never an exception).
#include "platform/win32/inet.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/broadband/web_service.h"

namespace {

// Runs the HTTP layer against a local server double and checks both the request it recorded and
// the answer the caller gets. Each test has its own fixture and so its own double, started in
// SetUp. Most tests go through Post, which builds a session, opens the address, adds two headers,
// sends and reads; tests that need other headers or a refused address use the session directly.
// Failure cases change the double's options between requests.
class Inet : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(web_.Start()); }

  // One request as the probe makes it; returns the answer ("" on failure) and whether the send
  // succeeded.
  std::string Post(const std::string& url, const char* body, bool* sent = nullptr,
                   long total_ms = 5000) {
    CInternetSession session("agent-x");
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 2000);
    session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(total_ms));
    auto file = session.OpenURL(url.c_str());
    if (!file) {
      if (sent) *sent = false;
      return "";
    }
    file->AddRequestHeaders("Content-Type: application/x-www-form-urlencoded");
    file->AddRequestHeaders("Accept: */*");
    bool ok = file->SendRequest(nullptr, 0, body, body ? static_cast<DWORD>(strlen(body)) : 0);
    if (sent) *sent = ok;
    // Larger than the 65536-byte cap, so a single Read fetches whatever was kept; resize then
    // trims the string to the bytes copied.
    std::string answer(70000, '\0');
    answer.resize(file->Read(answer.data(), static_cast<UINT>(answer.size())));
    return answer;
  }

  broadband::WebServiceDouble web_{broadband::WebServiceOptions{}};
};

// Also checks that path and query arrive unchanged. The body "a&datatime=1" is 12 characters long,
// hence the expected Content-Length.
TEST_F(Inet, OnePostWithBodyHeadersAndAgent) {
  std::string url = web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=a&datatime=1";
  EXPECT_EQ(Post(url, "a&datatime=1"), "OK");
  auto reqs = web_.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=a&datatime=1");
  EXPECT_EQ(reqs[0].body, "a&datatime=1");
  EXPECT_EQ(reqs[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(reqs[0].Header("Accept"), "*/*");
  EXPECT_EQ(reqs[0].Header("User-Agent"), "agent-x");
  EXPECT_EQ(reqs[0].Header("Content-Length"), "12");
}

TEST_F(Inet, EmptyAndNullBodiesSendContentLengthZero) {
  for (const char* body : {static_cast<const char*>(nullptr), ""}) {
    // Clears the previous round's request, so the count of one holds for each body.
    web_.ClearRequests();
    Post(web_.BaseUrl() + "/Entry.cgi?service=SYSGETNETCARDINFO&app=pavora", body);
    auto reqs = web_.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].Header("Content-Length"), "0");
    EXPECT_EQ(reqs[0].body, "");
  }
}

TEST_F(Inet, AddIfNewKeepsTheFirstHeaderOfAName) {
  CInternetSession session("a");
  auto file = session.OpenURL((web_.BaseUrl() + "/x").c_str());
  ASSERT_TRUE(file);
  file->AddRequestHeaders("Accept: text/plain", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  // The name differs only in case, so it counts as present and "text/plain" stays.
  file->AddRequestHeaders("accept: */*", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  // One call with two lines: the CR LF separates them, and both names are new, so both are sent.
  file->AddRequestHeaders("X-Bad: a\r\nX-Two: b", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  ASSERT_TRUE(file->SendRequest(nullptr, 0, "", 0));
  auto reqs = web_.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Accept"), "text/plain");
  EXPECT_EQ(reqs[0].Header("X-Bad"), "a");
  EXPECT_EQ(reqs[0].Header("X-Two"), "b");
}

// Covers a missing scheme, schemes other than http and https, an empty string, an address without
// a host, and null. No request may reach the double.
TEST_F(Inet, AddressesThatCannotBeOpened) {
  CInternetSession session("a");
  for (const char* url : {"/Entry.cgi?service=WRITE_LOG", "ftp://127.0.0.1/x", "file:///etc/passwd",
                          "gopher://127.0.0.1/", "", "http://"}) {
    EXPECT_EQ(session.OpenURL(url), nullptr) << url;
  }
  EXPECT_EQ(session.OpenURL(nullptr), nullptr);
  EXPECT_TRUE(web_.Requests().empty());
}

TEST_F(Inet, FailuresGiveAnEmptyAnswer) {
  // Starts as true, so the first EXPECT_FALSE passes only if Post really wrote the result.
  bool sent = true;
  auto opts = web_.Options();
  opts.status = 500;
  // The 500 answer carries a body, which shows that SendRequest drops text it has already received
  // when the status is not 2xx.
  opts.log_answer = "error page";
  web_.SetOptions(opts);
  EXPECT_EQ(Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x", &sent), "");
  EXPECT_FALSE(sent);

  opts.status = 200;
  opts.redirect = "ftp://127.0.0.1/x";  // a redirect may not leave http(s)
  web_.SetOptions(opts);
  EXPECT_EQ(Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x", &sent), "");
  EXPECT_FALSE(sent);

  // Cleared so that the delay alone can make the next request fail.
  opts.redirect.clear();
  opts.delay_ms = 1500;
  web_.SetOptions(opts);
  // The answer would come after 1.5 s; a 200 ms limit makes the request fail instead.
  EXPECT_EQ(Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x", &sent, 200), "");
  EXPECT_FALSE(sent);

  web_.Stop();  // nobody listens any more
  EXPECT_EQ(Post("http://127.0.0.1:" + std::to_string(web_.port()) + "/Entry.cgi", "x", &sent),
            "");
  EXPECT_FALSE(sent);
}

TEST_F(Inet, RedirectWithinHttpIsFollowed) {
  // A second double, so its request count proves that the redirect was followed to another server.
  broadband::WebServiceDouble target{broadband::WebServiceOptions{}};
  ASSERT_TRUE(target.Start());
  auto opts = web_.Options();
  opts.redirect = target.BaseUrl() + "/Entry.cgi?service=WRITE_LOG";
  web_.SetOptions(opts);
  bool sent = false;
  EXPECT_EQ(Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x", &sent), "OK");
  EXPECT_TRUE(sent);
  EXPECT_EQ(target.Requests().size(), 1u);
}

TEST_F(Inet, LargeAnswerIsCutAtTheCap) {
  auto opts = web_.Options();
  // 200000 bytes exceed both the cap and Post's 70000-byte buffer. A result of 65536 therefore
  // comes from the cap, and the send still counts as successful.
  opts.log_answer = std::string(200000, 'a');
  web_.SetOptions(opts);
  bool sent = false;
  std::string answer = Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x", &sent);
  EXPECT_TRUE(sent);
  EXPECT_EQ(answer.size(), CHttpFile::kMaxAnswerBytes);
}

TEST_F(Inet, DirectAccessIgnoresTheEnvironmentsProxy) {
  // A proxy that does not exist: a request through it would fail.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  // The session in Post uses the preconfigured access type, so this process-wide option reaches it
  // and overrides the variable. The option stays direct after the test, whereas the variable is
  // removed.
  INTERNET_PROXY_INFO direct{INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr};
  ASSERT_EQ(UrlMkSetSessionOption(INTERNET_OPTION_PROXY, &direct, sizeof direct, 0), S_OK);
  EXPECT_EQ(Post(web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG", "x"), "OK");
  unsetenv("http_proxy");
  EXPECT_EQ(UrlMkSetSessionOption(99, &direct, sizeof direct, 0), E_INVALIDARG);
  // Four bytes cannot hold the whole structure, so the call is refused before the buffer is read.
  EXPECT_EQ(UrlMkSetSessionOption(INTERNET_OPTION_PROXY, &direct, 4, 0), E_INVALIDARG);
}

}  // namespace
