// The local user-interface server over HTTP: the secret, the cookie, the Host and Origin checks,
// what it serves and the protocol's refusals.
#include "platform/pb/ui_server.h"

#include <gtest/gtest.h>

#include <thread>

#include <httplib.h>

#include "platform/pb/ui_app.h"
#include "platform/pb/ui_window.h"

namespace pb::ui {
namespace {

// Runs a real server on a loopback port for every test, over a live session whose start callback
// opens one plain window, and talks to it through an HTTP client. SetUp binds first, serves from a
// second thread, then reads the secret back out of the printed address, so tests can present it in
// the query or as a cookie. TearDown stops the server before joining that thread.
class Served : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveOptions o;
    o.start = [] {
      auto& w = *Open<Window>(u"w_plain");
      w.SetWidth(1000);
      w.SetHeight(800);
    };
    session_ = std::make_unique<LiveSession>(std::move(o));
    server_ = std::make_unique<UiServer>(*session_, NewSecret());
    // Binding comes before the thread and the client: Run requires a bound server, and port() and
    // Address() read the port that Bind stores.
    ASSERT_EQ(server_->Bind(0), "");
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    const std::string address = server_->Address();
    // Skips the six characters of "token=". The secret ends the address, so the rest of the string
    // is the secret alone.
    secret_ = address.substr(address.find("token=") + 6);
    cookie_ = {{"Cookie", "dorvex_token=" + secret_}};
  }
  void TearDown() override {
    // Stop makes Run return. Joining first would wait forever.
    server_->Stop();
    thread_.join();
  }
  // Headers is a multimap, so emplace adds to the valid cookie without replacing it. A refusal in
  // these cases then comes from the added Host or Origin.
  httplib::Headers With(std::initializer_list<std::pair<std::string, std::string>> more) {
    httplib::Headers h = cookie_;
    for (const auto& [k, v] : more) h.emplace(k, v);
    return h;
  }
  // A request that got no response counts as -1, which matches no expected status and avoids
  // dereferencing an empty result.
  int Status(const httplib::Result& r) { return r ? r->status : -1; }

  // Declared before the server, so destroyed after it: the server holds a reference to the
  // session.
  std::unique_ptr<LiveSession> session_;
  std::unique_ptr<UiServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  std::string secret_;
  httplib::Headers cookie_;
};

TEST(UiServerSecretTest, EachStartDrawsAnotherSecret) {
  const std::string a = NewSecret(), b = NewSecret();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

TEST_F(Served, TheSecretInTheAddressSetsAStrictCookieAndLeavesTheAddress) {
  EXPECT_EQ(server_->Address().rfind("http://127.0.0.1:", 0), 0u);
  // The client doesn't follow redirects by default, so the 303 and its headers can be checked
  // here.
  const auto r = client_->Get(("/?token=" + secret_).c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  const std::string cookie = r->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("dorvex_token=" + secret_), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // The client stores no cookies, so the test sends the cookie itself.
  const auto page = client_->Get("/", cookie_);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("/page.js"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
}

TEST_F(Served, RequestsWithoutTheSecretOrFromElsewhereAreRefused) {
  const std::string port = std::to_string(server_->port());
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  // The secret and origin checks run before routing, so the 404 and 400 cases need the cookie to
  // get past 403. The 63-character secret fails on length; the full-length wrong ones reach the
  // byte comparison.
  const std::vector<Case> cases = {
      {"no secret", "/", {}, 403},
      {"a wrong secret", "/?token=" + std::string(64, '0'), {}, 403},
      {"a secret cut short", "/?token=" + secret_.substr(0, 63), {}, 403},
      {"a wrong cookie", "/", {{"Cookie", "dorvex_token=" + std::string(64, 'a')}}, 403},
      {"the changes without a cookie", "/changes", {}, 403},
      {"a foreign Host (DNS rebinding)", "/", With({{"Host", "evil.example:" + port}}), 403},
      {"the right host on another port", "/", With({{"Host", "127.0.0.1:1"}}), 403},
      {"a foreign Origin", "/changes", With({{"Origin", "http://evil.example"}}), 403},
      {"an Origin over https", "/changes", With({{"Origin", "https://127.0.0.1:" + port}}), 403},
      {"a file that is not the page's", "/etc/passwd", cookie_, 404},
      {"a path climbing out", "/../page.js", cookie_, 404},
      {"the page's script", "/page.js", cookie_, 200},
      {"localhost is this server too", "/page.css", With({{"Host", "localhost:" + port}}), 200},
      {"the changes", "/changes?since=-1", cookie_, 200},
      {"the changes with a bad version", "/changes?since=x", cookie_, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Status(client_->Get(c.path.c_str(), c.headers)), c.status);
  }
}

TEST_F(Served, ActionsComeAsJsonObjectsOnly) {
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    httplib::Headers headers;
    int status;
  };
  const std::string port = std::to_string(server_->port());
  // The type is checked before the body: "{}" as text/plain gives 415 although it parses. "[1]" is
  // valid JSON but no object, hence 400. The session's own refusal travels in the reply body, so
  // its status stays 200.
  const std::vector<Case> cases = {
      {"a form of another site", "do=close", "application/x-www-form-urlencoded", cookie_, 415},
      {"plain text", "{}", "text/plain", cookie_, 415},
      {"not JSON", "{\"do\":", "application/json", cookie_, 400},
      {"a JSON array", "[1]", "application/json", cookie_, 400},
      {"without the cookie", "{}", "application/json", {}, 403},
      {"from a foreign Origin", "{}", "application/json",
       With({{"Origin", "http://evil.example:" + port}}), 403},
      {"an action the session refuses", "{\"do\":\"fly\"}", "application/json", cookie_, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Status(client_->Post("/act", c.headers, c.body, c.type)), c.status);
  }
  // Closes the one window SetUp opened, which leaves the reply's window list empty.
  const auto r = client_->Post("/act", cookie_, R"({"do":"close","window":1})", "application/json");
  ASSERT_TRUE(r);
  const auto reply = nlohmann::json::parse(r->body);
  EXPECT_TRUE(reply["ok"].get<bool>()) << r->body;
  EXPECT_TRUE(reply["windows"].empty());
}

}  // namespace
}  // namespace pb::ui
