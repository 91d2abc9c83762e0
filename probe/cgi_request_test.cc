// Requests and the USB-count query against the web-service double.
#include "probe/cgi_request.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "probe/probe_test_env.h"

namespace {

// Runs real requests against a local web-service double and checks both what the service received
// and what the caller got back. The double and the probe share one settings folder: the probe
// reads the service address from its sys.ini, and the count passes from the service to the probe
// through its uid.ini. SetUp therefore hands the folder to the double before the start, and writes
// sys.ini after it, when the address is known.
class CgiRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    broadband::WebServiceOptions o;
    o.settings_root = root_.path();
    web_.SetOptions(o);
    ASSERT_TRUE(web_.Start());
    root_.WriteSysIni(web_.BaseUrl());
  }
  // Changes a copy of the present options, so settings from SetUp such as the folder survive. It
  // takes a plain function pointer, which means the lambdas passed in cannot capture.
  void SetService(void (*change)(broadband::WebServiceOptions&)) {
    auto o = web_.Options();
    change(o);
    web_.SetOptions(o);
  }

  SettingsRoot root_;
  broadband::WebServiceDouble web_{broadband::WebServiceOptions{}};
};

TEST_F(CgiRequest, LogRequestCarriesTheTextInAddressAndBody) {
  std::string url = web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=--x-";
  EXPECT_EQ(SendCgiRequest(url.c_str(), "--x-"), "OK");
  auto r = web_.Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].target, "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=--x-");
  EXPECT_EQ(r[0].body, "--x-");
  // The agent is the base name of the running program with its extension removed, so this line
  // depends on the name of the test binary.
  EXPECT_EQ(r[0].Header("User-Agent"), "probe_requests_test");
  EXPECT_EQ(r[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r[0].Header("Accept"), "*/*");
}

// Each request sets direct access first: a proxy named by the environment (one that does not
// exist here) is never used, so the request still reaches the service.
TEST_F(CgiRequest, RequestsGoDirectWhateverProxyTheEnvironmentNames) {
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
  std::string answer = SendCgiRequest(
      (web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG&app=pavora&pass=x").c_str(), "x");
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(answer, "OK");
  EXPECT_EQ(web_.Requests().size(), 1u);
}

TEST_F(CgiRequest, FailedRequestsAnswerEmpty) {
  // The three failures differ in kind: an address without scheme and host, no address at all, and
  // a service that answers with a status outside 2xx.
  EXPECT_EQ(SendCgiRequest("/Entry.cgi?service=WRITE_LOG&app=pavora&pass=x", "x"), "");
  EXPECT_EQ(SendCgiRequest(nullptr, nullptr), "");
  SetService([](auto& o) { o.status = 404; });
  EXPECT_EQ(SendCgiRequest((web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG").c_str(), "x"), "");
}

TEST_F(CgiRequest, HangingServiceIsCutOffByTheRequestTimeout) {
  root_.WriteSysIni(web_.BaseUrl(), "REQUEST_TIMEOUT_MS=200\r\n");
  SetService([](auto& o) { o.delay_ms = 1500; });
  // The answer would come after 1.5 s: with the limit the request fails, without it succeeds.
  EXPECT_EQ(SendCgiRequest((web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG").c_str(), "x"), "");
  root_.WriteSysIni(web_.BaseUrl(), "REQUEST_TIMEOUT_MS=5000\r\n");
  EXPECT_EQ(SendCgiRequest((web_.BaseUrl() + "/Entry.cgi?service=WRITE_LOG").c_str(), "x"), "OK");
}

TEST_F(CgiRequest, AnswerIsCutTo65534Characters) {
  // 70000 is more than the 65535 bytes of one read; the last byte of a full buffer is then given
  // up, which leaves 65534.
  SetService([](auto& o) { o.netcard_answer = std::string(70000, 'n'); });
  std::string answer = SendCgiRequest(
      (web_.BaseUrl() + "/Entry.cgi?service=SYSGETNETCARDINFO&app=pavora").c_str(), nullptr);
  EXPECT_EQ(answer, std::string(65534, 'n'));
}

TEST_F(CgiRequest, AnswerEndsAtItsFirstNul) {
  // The explicit length 9 (4 + 1 + 4) is needed, because a string built from the literal alone
  // would already end at the NUL.
  SetService([](auto& o) { o.netcard_answer = std::string("card\0tail", 9); });
  EXPECT_EQ(SendCgiRequest(
                (web_.BaseUrl() + "/Entry.cgi?service=SYSGETNETCARDINFO&app=pavora").c_str(),
                nullptr),
            "card");
}

TEST_F(CgiRequest, UsbCountRequestAndItsSettings) {
  SetService([](auto& o) { o.usb_count = 5; });
  EXPECT_EQ(QueryUsbCount(), 5);
  auto r = web_.Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].target, "/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=40738&dateTime=0380");
  EXPECT_EQ(r[0].body, "");

  // Code and stamp are settings: the service, told to expect others, counts only then.
  root_.WriteSysIni(web_.BaseUrl(), "USB_ACCESS_CODE=11111\r\nUSB_REQUEST_STAMP=2222\r\n");
  SetService([](auto& o) {
    o.access_code = "11111";
    o.request_stamp = "2222";
    o.usb_count = 9;
  });
  EXPECT_EQ(QueryUsbCount(), 9);
  EXPECT_EQ(web_.Requests().back().target,
            "/Entry.cgi?service=GET_USBCOUNT&app=pavora&pass=11111&dateTime=2222");
}

TEST_F(CgiRequest, FailedUsbRequestLeavesTheEarlierCount) {
  SetService([](auto& o) { o.usb_count = 4; });
  EXPECT_EQ(QueryUsbCount(), 4);
  SetService([](auto& o) { o.status = 500; });
  // The request fails, yet the 4 that the earlier query left in uid.ini is still there to be read.
  EXPECT_EQ(QueryUsbCount(), 4);
  root_.Remove("sysconfig/uid.ini");
  EXPECT_EQ(QueryUsbCount(), 0);  // no count at all
  root_.WriteSysIni("");          // no prefix: the request cannot even be opened
  root_.Write("sysconfig/uid.ini", "[t_uid]\r\nTEMP_USBCOUNT=2\r\n");
  EXPECT_EQ(QueryUsbCount(), 2);
}

TEST_F(CgiRequest, CountTextsReadAsStrtolDoes) {
  struct Case {
    const char* text;
    std::int32_t want;
  } cases[] = {{"12", 12},   {"7x", 7},        {"abc", 0},  {"", 0},
               {"  3", 3},   {"-2", -2},       {"+8", 8},   {"0x10", 0},
               {"99999999999", 2147483647},    {"-99999999999", -2147483648}};
  for (const Case& c : cases) {
    // Without a count of its own the service leaves the text written on the next line in place, so
    // the query parses exactly that text.
    SetService([](auto& o) { o.usb_count.reset(); });
    root_.Write("sysconfig/uid.ini", std::string("[t_uid]\r\nTEMP_USBCOUNT=") + c.text + "\r\n");
    EXPECT_EQ(QueryUsbCount(), c.want) << c.text;
  }
  // The section exists but lacks the key, which reads as an empty text and so counts as 0.
  root_.Write("sysconfig/uid.ini", "[t_uid]\r\nOTHER=1\r\n");
  EXPECT_EQ(QueryUsbCount(), 0);
}

}  // namespace
