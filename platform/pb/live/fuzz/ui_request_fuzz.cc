// The browser server's request handling and the live session's actions, in process: each input
// gets a fresh session (a window with buttons that ask, open a response window or a popup menu,
// an edit and a list) behind a fresh server on 127.0.0.1, and its requests go over loopback.
// Every request of the page's own gets a whole answer within seconds; an action that is a JSON
// object is answered 200 with the session's JSON reply holding "ok", anything else is refused
// with 400; the session still answers /changes after all of it. A raw request's answer, where
// one comes, begins with a status line.
//
// The first byte picks the form of the rest:
// - 0: one raw request, sent as it is, where "%P" stands for the server's port and "%S" for its
//   secret (so that requests can pass the checks);
// - otherwise: one request a line, with the page's own headers and secret: a line that begins
//   with "GET " asks for the path after it, any other line is the body of a POST /act.
// The server's limits are cut short for the run: a long poll waits a moment, and a raw request
// that has not arrived whole within a moment must see its connection closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/live/ui_live.h"
#include "platform/pb/live/ui_server.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_control.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_menu.h"
#include "platform/pb/ui/ui_msgbox.h"
#include "platform/pb/ui/ui_window.h"

namespace {

using namespace pb::ui;
using nlohmann::json;

constexpr char kSecret[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// How the last connection ended, for the report of a failure.
std::string ending;

[[noreturn]] void Fail(const char* what, std::string_view request, std::string_view answer) {
  std::fprintf(stderr, "%s\n--- request\n%.*s\n--- answer (%s)\n%.*s\n", what,
               static_cast<int>(request.size()), request.data(), ending.c_str(),
               static_cast<int>(answer.size()), answer.data());
  std::abort();
}

const pb::DwRegistry& Registry() {
  static const pb::DwRegistry* r = [] {
    auto* reg = new pb::DwRegistry;
    const std::u16string error = reg->RegisterText(
        "datawindow d_fz\nstyle grid\nsource external\ncolumn cat\n type \"char(10)\"\n"
        " at 9 4 300 76\ncolumn n\n type long\n at 320 4 200 76\n");
    if (!error.empty()) std::abort();
    return reg;
  }();
  return *r;
}

class w_resp : public Window {
 public:
  w_resp() : Window(u"w_resp", WindowType::Response) {
    SetWidth(1000);
    SetHeight(600);
    auto& ok = controls().Add<PictureButton>(u"pb_ok");
    ok.SetGeometry(10, 10, 300, 100);
    ok.On(u"clicked", [this](EventContext&) {
      CloseWithReturn(*this, u"一");
      return 0L;
    });
  }
};

class w_fz : public Window {
 public:
  w_fz() : Window(u"w_fz") {
    SetWidth(3000);
    SetHeight(2000);
    SetTitle(u"测试");
    auto& out = controls().Add<StaticText>(u"st_out");
    out.SetGeometry(10, 1500, 2000, 100);
    auto& ask = controls().Add<PictureButton>(u"pb_ask");
    ask.SetGeometry(10, 10, 300, 100);
    ask.On(u"clicked", [&out](EventContext&) {
      const int a = MessageBox(u"问", u"继续吗?", Icon::Question, Buttons::YesNo, 2);
      out.SetText(a == 1 ? u"yes" : u"no");
      return 0L;
    });
    auto& pick = controls().Add<PictureButton>(u"pb_pick");
    pick.SetGeometry(10, 200, 300, 100);
    pick.On(u"clicked", [&out](EventContext&) {
      Open<w_resp>();
      out.SetText(u"picked " + Message().StringParm.text());
      return 0L;
    });
    controls().Add<SingleLineEdit>(u"sle_1").SetGeometry(400, 10, 600, 100);
    dw = &controls().Add<DataWindowControl>(u"dw_1", u"datawindow", &Registry());
    dw->SetGeometry(400, 200, 1500, 800);
    dw->SetDataObject(u"d_fz");
    for (long r = 1; r <= 3; ++r) {
      dw->engine().InsertRow(0);
      dw->engine().SetItem(r, u"cat", pb::Value::Text(r == 2 ? u"人口" : u"<b>&"));
      dw->engine().SetItem(r, u"n", pb::Value::Long(r));
    }
    menu = std::make_unique<Menu>(u"m_pop");
    Menu& top = menu->Append(u"m_top", u"纠正");
    top.Append(u"m_a", u"修改(&A)").On(u"clicked", [&out](EventContext&) {
      out.SetText(u"picked a");
      return 0L;
    });
    top.Append(u"m_off", u"不可用").SetEnabled(false);
    dw->On(u"rbuttondown", [this](EventContext&) {
      menu->Item()[0]->PopMenu(100, 200);
      return 0L;
    });
  }
  ~w_fz() override { menu->Destroy(); }
  DataWindowControl* dw = nullptr;
  std::unique_ptr<Menu> menu;
};

LiveOptions Options() {
  LiveOptions o;
  o.start = [] { Open<w_fz>(); };
  o.stop = [] {
    for (Window* w : Runtime::Current().windows()) {
      if (w->IsOpen()) Close(*w);
    }
  };
  o.open_entry = [](const std::string& entry) {
    if (entry != "9") return -1;
    Open<w_resp>();
    return 1;
  };
  o.menu = [] { return json::array({{{"entry", "9"}, {"title", "九"}}}); };
  return o;
}

// Whether `answer` holds one whole response: its head and the Content-Length bytes after it.
bool Whole(const std::string& answer) {
  const std::size_t head = answer.find("\r\n\r\n");
  if (head == std::string::npos) return false;
  std::size_t length = 0;
  for (std::size_t at = answer.find("\r\n"); at < head; at = answer.find("\r\n", at + 2)) {
    static constexpr std::string_view kLength = "\r\nContent-Length: ";
    if (answer.compare(at, kLength.size(), kLength) == 0) {
      length = std::strtoul(answer.c_str() + at + kLength.size(), nullptr, 10);
    }
  }
  return answer.size() >= head + 4 + length;
}

// Sends `request` on a connection of its own and reads the first response to it, which must
// come, or the connection close, within seconds (a raw request may be refused by a close).
std::string Exchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  // A reset on close: a run's many connections leave nothing waiting in TIME_WAIT.
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  const timeval limit{8, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The fuzzer's timer may interrupt the connect, which then goes on by itself.
  while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EISCONN) {
    if (errno != EINTR && errno != EALREADY) std::abort();
  }
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer
    if (n <= 0) break;  // the server may refuse early and close
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buf[16384];
  ending = "whole";
  while (!Whole(answer)) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    ending = n == 0 ? "closed" : n < 0 ? std::strerror(errno) : "";
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) Fail("no answer in time", request, answer);
      break;  // reset by the server
    }
    answer.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

int Status(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.c_str() + 9);
}

std::string Body(const std::string& answer) {
  const std::size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

std::string Request(int port, const std::string& method, const std::string& path,
                    const std::string& body) {
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nOrigin: http://127.0.0.1:" + std::to_string(port) +
                  "\r\nX-Dorvex-Token: " + kSecret + "\r\n";
  if (method == "POST") {
    r +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return r + "\r\n" + body;
}

void Replace(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  LiveSession session(Options());
  UiServerLimits limits;
  limits.request_within = std::chrono::milliseconds(300);
  limits.answer_within = std::chrono::milliseconds(2000);
  limits.poll_wait = std::chrono::milliseconds(20);
  UiServer server(session, kSecret, limits);
  if (!server.Bind(0).empty()) std::abort();
  const int port = server.port();
  std::thread serving([&server] { server.Run(); });

  if (data[0] == 0) {
    std::string raw(rest);
    Replace(raw, "%P", std::to_string(port));
    Replace(raw, "%S", kSecret);
    const std::string answer = Exchange(port, raw);
    if (!answer.empty() && Status(answer) == 0) Fail("an answer without a status", raw, answer);
  } else {
    std::string_view lines = rest;
    while (!lines.empty()) {
      const std::size_t eol = std::min(lines.find('\n'), lines.size());
      const std::string line(lines.substr(0, eol));
      lines.remove_prefix(std::min(eol + 1, lines.size()));
      if (line.rfind("GET ", 0) == 0) {
        // The page asks for paths, never for texts that would end the request line.
        std::string path;
        for (unsigned char c : line.substr(4)) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          if (c <= ' ' || c >= 0x7F) {
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
          } else {
            path += static_cast<char>(c);
          }
        }
        const std::string request = Request(port, "GET", path, "");
        const std::string answer = Exchange(port, request);
        if (Status(answer) == 0) Fail("a request without an answer", request, answer);
        continue;
      }
      const std::string request = Request(port, "POST", "/act", line);
      const std::string answer = Exchange(port, request);
      const json action = json::parse(line, nullptr, false);
      const int status = Status(answer);
      if (action.is_discarded() || !action.is_object()) {
        if (status != 400) Fail("an action that is no JSON object not refused", request, answer);
        continue;
      }
      if (status != 200) Fail("an action not answered", request, answer);
      const json reply = json::parse(Body(answer), nullptr, false);
      if (reply.is_discarded() || !reply.is_object() || !reply.contains("ok") ||
          !reply["ok"].is_boolean()) {
        Fail("an action answered without ok", request, answer);
      }
    }
    const std::string request = Request(port, "GET", "/changes?since=0", "");
    const std::string answer = Exchange(port, request);
    if (Status(answer) != 200 || json::parse(Body(answer), nullptr, false).is_discarded()) {
      Fail("the changes not answered", request, answer);
    }
  }
  server.Stop();
  serving.join();
  return 0;
}
