// The live session's replies, measured (run by hand: bench_ui [runs]; pin with taskset -c 9).
//
// (a) A click that changes one text: the bytes of the reply against the outer HTML of the
//     controls that changed, and against the whole window's drawing.
// (b) Scrolling a record list of 1,000,000 rows: the reply's bytes and the rows it carries.
// (d) The check window after a check run of a seeded community (3,000 persons): a click on the
//     second item of dw_head, its reply's bytes against the outer HTML of the controls that
//     changed, and what the module menu adds to a reply that left it unchanged.
// (c) The same click sent as POST /act over loopback HTTP to a real UiServer (cpp-httplib's
//     client, with the secret's header) until its reply is read, against the same action
//     handed to the session in process (LiveSession::Act: the event, the drawing, the diff);
//     the allowance is the round trip of an empty request (a GET the server refuses with 404
//     after its checks). Runs interleave the three; each run's figure is the median of its
//     rounds; reported as median (range) over the runs. The goal: HTTP <= 1.2 x in process
//     + one round trip. No SQL runs.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/client/seed.h"
#include "platform/client/ui/globals.h"
#include "platform/client/ui/uo_button.h"
#include "platform/client/ui/w_main.h"
#include "platform/pb/core/clock.h"
#include "platform/pb/core/strings.h"
#include "platform/pb/dw/dw_registry.h"
#include "platform/pb/live/ui_fragments.h"
#include "platform/pb/live/ui_live.h"
#include "platform/pb/live/ui_server.h"
#include "platform/pb/render/ui_render.h"
#include "platform/pb/text/utf.h"
#include "platform/pb/ui/ui_app.h"
#include "platform/pb/ui/ui_dwcontrol.h"
#include "platform/pb/ui/ui_window.h"
#include "quality/checkrun/check_run.h"
#include "quality/checkwindow/w_dorvex.h"
#include "quality/checkwindow/w_selectpc.h"
#include "quality/library/client_session.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kList = R"X(datawindow d_bench_list
style grid
source external
column n
  type long
  at 9 4 300 76
  header "序号"
column name
  type char(20)
  at 318 4 500 76
  header "姓名"
)X";

constexpr long kRows = 1'000'000;

class w_bench : public pb::ui::Window {
 public:
  w_bench() : Window(u"w_bench") {
    SetWidth(3000);
    SetHeight(2000);
    SetTitle(u"记录");
    registry_.RegisterText(kList);
    auto& dw = controls().Add<pb::ui::DataWindowControl>(u"dw_list", u"datawindow", &registry_);
    dw.SetGeometry(0, 0, 2500, 1400);
    dw.SetDataObject(u"d_bench_list");
    for (long r = 1; r <= kRows; ++r) {
      dw.engine().InsertRow(0);
      dw.engine().SetItem(r, u"n", pb::Value::Long(r));
      dw.engine().SetItem(r, u"name", pb::Value::Text(u"张三"));
    }
    dw.KeyTo(kRows / 2);
    auto& out = controls().Add<pb::ui::StaticText>(u"st_out");
    out.SetGeometry(0, 1500, 1500, 80);
    for (int i = 0; i < 8; ++i) {
      auto& other = controls().Add<pb::ui::StaticText>(u"st_" + std::u16string(1, u'a' + i));
      other.SetGeometry(1600, 1500 + 60 * i, 800, 60);
      other.SetText(u"不变的文字");
    }
    auto& b = controls().Add<pb::ui::PictureButton>(u"pb_go");
    b.SetGeometry(2600, 1500, 300, 100);
    b.On(u"clicked", [&out, this](pb::ui::EventContext&) {
      out.SetText((++clicks_ % 2) ? u"已点击" : u"再点击");
      return 0L;
    });
  }

 private:
  pb::DwRegistry registry_;
  long clicks_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string MedianRange(const std::vector<double>& v, const char* unit) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.1f%s (%.1f-%.1f)", Median(v), unit,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return buf;
}

int CountRows(const std::string& s) {
  int n = 0;
  for (auto at = s.find("data-row="); at != std::string::npos; at = s.find("data-row=", at + 1)) ++n;
  return n;
}

// The bytes of the leaf-most controls whose outer HTML differs between two drawings of a
// window; 0 when a drawing cannot be cut.
std::size_t ChangedBytes(const std::string& whole, const std::string& whole_after) {
  const auto f0 = pb::ui::SplitFragments(whole), f1 = pb::ui::SplitFragments(whole_after);
  if (!f0 || !f1) return 0;
  std::size_t changed_bytes = 0;
  for (const auto& p : f1->pieces) {
    if (p.parent < 0) continue;
    const std::string now = whole_after.substr(p.begin, p.end - p.begin);
    bool same = false, child_changed = false;
    for (const auto& q : f0->pieces) {
      if (q.id == p.id) same = whole.substr(q.begin, q.end - q.begin) == now;
    }
    for (int c : p.children) {
      const auto& ch = f1->pieces[c];
      for (const auto& q : f0->pieces) {
        if (q.id == ch.id && whole.substr(q.begin, q.end - q.begin) !=
                                 whole_after.substr(ch.begin, ch.end - ch.begin)) {
          child_changed = true;
        }
      }
    }
    if (!same && !child_changed) changed_bytes += now.size();
  }
  return changed_bytes;
}

// The module menu as dorvex ui lists it.
json MenuOf(client::w_main& frame) {
  json out = json::array();
  for (const auto& e : frame.MenuEntries()) {
    out.push_back({{"entry", pb::Utf16ToUtf8(e.entry)}, {"title", pb::Utf16ToUtf8(e.title)}});
  }
  return out;
}

// (d): the check window's item click.
int CheckWindowClick() {
  const std::string file =
      (std::filesystem::temp_directory_path() / "bench_ui_community.db").string();
  const pb::Date day = pb::Date::FromYmd(2026, 12, 21);
  std::filesystem::remove(file);
  client::CommunityOptions community;
  community.today = day;
  if (const auto r = client::SeedDatabase(file, community); !r.error.empty()) {
    std::fprintf(stderr, "seed: %s\n", r.error.c_str());
    return 1;
  }
  std::string error;
  pb::ui::LiveOptions o;
  o.start = [&] {
    quality::ClientSessionOptions options;
    options.db = file;
    options.today = day;
    options.community = u"320102001001";
    error = quality::OpenClientSession(options);
    if (!error.empty()) return;
    quality::w_dorvex* w = pb::ui::OpenSheet<quality::w_dorvex>(*client::MainWindow()).get();
    quality::QueueBatchChoice(1);
    w->cb_check->Click();
  };
  o.stop = [] { quality::CloseClientSession(); };
  o.menu = [] {
    client::w_main* frame = client::MainWindow();
    return frame ? MenuOf(*frame) : json::array();
  };
  pb::ui::LiveSession session(std::move(o));
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The run's boxes wait for the person: each takes its first button.
  for (int i = 0; i < 10 && session.Changes(-1)["box"].is_object(); ++i) {
    session.Act({{"do", "answer"}, {"button", 1}});
  }
  json before = session.Changes(-1);
  int id = 0;
  std::string whole;
  for (const json& w : before["windows"]) {
    if (w["name"] == "w_dorvex") id = w["id"], whole = w["html"];
  }
  const json reply = session.Act({{"do", "click"},
                                  {"window", id},
                                  {"control", "dw_head"},
                                  {"row", 2},
                                  {"since", before["version"]}});
  std::string whole_after;
  const json after = session.Changes(-1);
  for (const json& w : after["windows"]) {
    if (w["id"] == id) whole_after = w["html"];
  }
  const std::size_t changed = ChangedBytes(whole, whole_after);
  if (const char* dump = std::getenv("BENCH_UI_DUMP")) {
    if (std::FILE* f = std::fopen((std::string(dump) + ".before").c_str(), "w")) {
      std::fputs(whole.c_str(), f);
      std::fclose(f);
    }
    if (std::FILE* f = std::fopen((std::string(dump) + ".after").c_str(), "w")) {
      std::fputs(whole_after.c_str(), f);
      std::fclose(f);
    }
  }
  std::size_t sent = 0;
  for (const json& w : reply["windows"]) {
    if (w.contains("html")) sent += w["html"].get<std::string>().size();
    if (w.contains("controls")) {
      for (const auto& [k, v] : w["controls"].items()) sent += v.get<std::string>().size();
    }
  }
  const std::size_t menu_bytes = reply.contains("menu") ? reply["menu"].dump().size() : 0;
  std::printf(
      "(d) item click in the check window: reply %zu bytes (ok %d), drawing sent %zu "
      "bytes, the changed controls' HTML %zu bytes, the whole window %zu bytes; the "
      "unchanged menu in it %zu bytes\n",
      reply.dump().size(), reply.value("ok", false) ? 1 : 0, sent, changed, whole.size(),
      menu_bytes);
  // A reply of an action that changes nothing drawn.
  const json idle = session.Act({{"do", "scroll"},
                                 {"window", id},
                                 {"control", "dw_head"},
                                 {"row", 1},
                                 {"since", session.version()}});
  std::printf("(d) an action that changes nothing: reply %zu bytes, the menu in it %zu bytes\n",
              idle.dump().size(), idle.contains("menu") ? idle["menu"].dump().size() : 0);
  std::filesystem::remove(file);
  for (const char* end : {"-wal", "-shm", "-journal"}) std::filesystem::remove(file + end);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  constexpr int kRounds = 200;

  if (CheckWindowClick() != 0) return 1;
  pb::ui::LiveOptions o;
  o.start = [] { pb::ui::Open<w_bench>(); };
  o.stop = [] {
    for (pb::ui::Window* w : pb::ui::Runtime::Current().windows()) {
      if (w->IsOpen()) pb::ui::Close(*w);
    }
  };
  pb::ui::LiveSession session(std::move(o));
  const json click = {{"do", "click"}, {"window", 1}, {"control", "pb_go"}};

  // (a) bytes after a click.
  const json before = session.Changes(-1);
  const std::string whole = before["windows"][0]["html"];
  json a = click;
  a["since"] = before["version"];
  const json clicked = session.Act(a);
  const json after = session.Changes(-1);
  const std::string whole_after = after["windows"][0]["html"];
  const std::size_t changed_bytes = ChangedBytes(whole, whole_after);
  if (changed_bytes == 0) {
    std::fprintf(stderr, "the drawing could not be cut\n");
    return 1;
  }
  const std::size_t reply_bytes = clicked.dump().size();
  std::printf("(a) click: reply %zu bytes; the changed controls' HTML %zu bytes (reply / changed "
              "%.2f); the whole window %zu bytes (reply / whole %.4f)\n",
              reply_bytes, changed_bytes, double(reply_bytes) / double(changed_bytes), whole.size(),
              double(reply_bytes) / double(whole.size()));

  // (b) scrolling the million rows.
  json s = {{"do", "scroll"}, {"window", 1}, {"control", "dw_list"}, {"row", kRows / 2 - 10}};
  s["since"] = session.version();
  const json scrolled = session.Act(s);
  const json& sw = scrolled["windows"][0];
  const std::string frag = sw.contains("controls") ? sw["controls"].value("dw_list", "") : "";
  std::printf("(b) scroll of %ld rows: ok %d, reply %zu bytes, controls sent %zu, rows in it %d "
              "(first %s), html of the whole window sent: %s\n",
              kRows, scrolled.value("ok", false) ? 1 : 0, scrolled.dump().size(),
              sw.contains("controls") ? sw["controls"].size() : 0, CountRows(frag),
              frag.find("data-row=\"" + std::to_string(kRows / 2 - 10) + "\"") != std::string::npos
                  ? "the row scrolled to"
                  : "not the row scrolled to",
              sw.contains("html") ? "yes" : "no");

  // (c) loopback HTTP against in process.
  pb::ui::UiServer server(session, pb::ui::NewSecret());
  if (const std::string why = server.Bind(0); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  std::thread serving([&] { server.Run(); });
  const std::string address = server.Address();
  const std::string secret = address.substr(address.find("#token=") + 7);
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // as a browser sends: the body does not wait for an ack
  const httplib::Headers with_secret = {{"X-Dorvex-Token", secret}};
  auto post = [&](long since) {
    json body = click;
    body["since"] = since;
    auto r = client.Post("/act", with_secret, body.dump(), "application/json");
    if (!r || r->status != 200) {
      std::fprintf(stderr, "POST /act failed\n");
      std::exit(1);
    }
    return json::parse(r->body)["version"].get<long>();
  };
  long since = post(session.version());  // the connection opened
  std::vector<double> http_us, local_us, empty_us, ratio, excess;
  for (int run = 0; run < runs; ++run) {
    std::vector<double> h, l, e;
    for (int i = 0; i < kRounds; ++i) {
      auto t0 = Clock::now();
      json act = click;
      act["since"] = session.version();
      since = session.Act(act)["version"];
      auto t1 = Clock::now();
      since = post(since);
      auto t2 = Clock::now();
      auto r = client.Get("/empty", with_secret);
      auto t3 = Clock::now();
      if (!r || r->status != 404) {
        std::fprintf(stderr, "the empty request was not refused\n");
        return 1;
      }
      l.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      h.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
      e.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    const double hm = Median(h), lm = Median(l), em = Median(e);
    http_us.push_back(hm);
    local_us.push_back(lm);
    empty_us.push_back(em);
    ratio.push_back(hm / lm);
    excess.push_back(hm - 1.2 * lm);
  }
  std::printf("(c) click, %d runs of %d rounds: HTTP %s, in process %s, ratio %s; empty round "
              "trip %s; HTTP - 1.2 x in process %s (goal: at most the empty round trip)\n",
              runs, kRounds, MedianRange(http_us, " us").c_str(),
              MedianRange(local_us, " us").c_str(), MedianRange(ratio, "x").c_str(),
              MedianRange(empty_us, " us").c_str(), MedianRange(excess, " us").c_str());
  server.Stop();
  serving.join();
  return 0;
}
