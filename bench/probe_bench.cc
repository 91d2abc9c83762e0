// One Dorvex call against the local web-service double, against the floor of its sixteen HTTP
// requests: the same sixteen POSTs sent back to back with libcurl to the same double, one easy
// handle and one connection each, as the probe makes one session per request and the double
// closes every connection after its answer. The floor puts the same bytes on the wire (request
// line, headers in the same order, user agent, body); the set-up checks that against what the
// double recorded, and refuses to measure when they differ. Like the probe it runs curl without
// signals: a floor that saves and restores the SIGPIPE handler around every request (curl's
// default) would be slower than the probe by some 300 system calls a call.
//
// The ratio Dorvex / floor is printed at the end, from the separate benchmark runs and from an
// interleaved measurement (the figure to quote on a shared machine), for wall time and for CPU
// time (the calling thread, and the whole process with the double's thread); the goal is at most
// 1.15.
//
// The call runs as the host runs it: libDorvex.so through dlopen, the sibling doubles answering
// from a profile, settings in a temporary root, everything on 127.0.0.1. The call's work that the
// floor has no part in: the siblings' exports (one of them, the web test, opens a TCP connection
// of its own to the double), the settings files, the reply and its conversion to UTF-16.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/broadband/web_service.h"

namespace {

using DorvexFn = bool (*)(char16_t*, std::int32_t);

struct Fixture {
  std::filesystem::path root;
  std::unique_ptr<broadband::WebServiceDouble> web;
  void* handle = nullptr;
  DorvexFn dorvex = nullptr;
  std::vector<std::pair<std::string, std::string>> requests;  // url, body of one call
  std::string agent;                                          // the probe's user agent

  bool Start() {
    root = std::filesystem::temp_directory_path() / ("dorvex_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sysconfig");
    broadband::WebServiceOptions o;
    o.settings_root = root.string();
    web = std::make_unique<broadband::WebServiceDouble>(o);
    if (!web->Start()) return false;
    std::ofstream(root / "sysconfig/sys.ini", std::ios::binary)
        << "[t_url]\r\nCGI_URL_HEADER=" << web->BaseUrl()
        << "\r\n[t_probe]\r\nWEB_TEST_URL1=" << web->BaseUrl()
        << "/\r\nWEB_TEST_URL2=" << web->BaseUrl() << "/\r\n";
    setenv("DORVEX_SETTINGS_ROOT", root.c_str(), 1);
    setenv("DORVEX_BROADBAND_PROFILE", DORVEX_DEMO_PROFILE, 1);
    handle = dlopen(DORVEX_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    dorvex = reinterpret_cast<DorvexFn>(dlsym(handle, "Dorvex"));
    if (dorvex == nullptr) return false;
    // One call to learn the requests it makes (the demo profile triggers all sixteen).
    char16_t out[4096];
    dorvex(out, 4096);
    const std::vector<broadband::RecordedRequest> probe = web->Requests();
    for (const auto& r : probe) {
      requests.emplace_back(web->BaseUrl() + r.target, r.body);
    }
    web->ClearRequests();
    if (requests.size() != 16) return false;
    agent = probe.front().Header("User-Agent");
    return SameOnTheWire(probe);
  }

  // One floor round against the probe's requests as the double recorded them: a floor that sent
  // fewer headers or bytes would not bound the probe's network work.
  bool SameOnTheWire(const std::vector<broadband::RecordedRequest>& probe);
  ~Fixture() {
    if (handle) dlclose(handle);
    if (web) web->Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Fixture* g_fixture = nullptr;

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

void SendSixteenRequests() {
  for (const auto& [url, body] : g_fixture->requests) {
    CURL* c = curl_easy_init();
    curl_slist* h = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    h = curl_slist_append(h, "Accept: */*");
    h = curl_slist_append(h, "Expect:");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
    curl_easy_setopt(c, CURLOPT_USERAGENT, g_fixture->agent.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    benchmark::DoNotOptimize(curl_easy_perform(c));
    curl_slist_free_all(h);
    curl_easy_cleanup(c);
  }
}

bool Fixture::SameOnTheWire(const std::vector<broadband::RecordedRequest>& probe) {
  SendSixteenRequests();
  const std::vector<broadband::RecordedRequest> floor = web->Requests();
  web->ClearRequests();
  bool same = floor.size() == probe.size();
  for (size_t i = 0; same && i < probe.size(); ++i) {
    const auto& a = probe[i];
    const auto& b = floor[i];
    same = a.method == b.method && a.target == b.target && a.headers == b.headers &&
           a.body == b.body;
    if (!same) {
      std::fprintf(stderr, "probe_bench: request %zu of the floor differs from the probe's (%s)\n",
                   i + 1, a.target.c_str());
    }
  }
  return same;
}

void BM_FloorSixteenRequests(benchmark::State& state) {
  for (auto _ : state) SendSixteenRequests();
  g_fixture->web->ClearRequests();
}
BENCHMARK(BM_FloorSixteenRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_DorvexCall(benchmark::State& state) {
  char16_t out[4096];
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_fixture->dorvex(out, 4096));
  }
  g_fixture->web->ClearRequests();
}
BENCHMARK(BM_DorvexCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The ratio measured with the two interleaved, round by round and in alternating order, so that a
// change in the machine's load hits both sides alike: the median and range of the per-round
// ratios of wall time, of the calling thread's CPU time and of the process's CPU time (the
// double's thread included), and the ratio of the best rounds.
struct Times {
  double wall = 0, thread_cpu = 0, process_cpu = 0;
};

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
Times Measure(F&& f) {
  const double w = Now(CLOCK_MONOTONIC), t = Now(CLOCK_THREAD_CPUTIME_ID),
               p = Now(CLOCK_PROCESS_CPUTIME_ID);
  f();
  return {Now(CLOCK_MONOTONIC) - w, Now(CLOCK_THREAD_CPUTIME_ID) - t,
          Now(CLOCK_PROCESS_CPUTIME_ID) - p};
}

void PrintRatios(const char* what, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  std::printf("  %-22s median %.2fx (range %.2f-%.2f)\n", what, ratios[ratios.size() / 2],
              ratios.front(), ratios.back());
}

void InterleavedRatio(int rounds) {
  std::vector<double> wall, thread_cpu, process_cpu;
  double best_floor = 1e300, best_call = 1e300;
  char16_t out[4096];
  for (int i = 0; i < rounds; ++i) {
    Times floor, call;
    auto send = [&] { floor = Measure(SendSixteenRequests); };
    auto probe = [&] { call = Measure([&] { g_fixture->dorvex(out, 4096); }); };
    if (i % 2 == 0) {
      send();
      probe();
    } else {
      probe();
      send();
    }
    wall.push_back(call.wall / floor.wall);
    thread_cpu.push_back(call.thread_cpu / floor.thread_cpu);
    process_cpu.push_back(call.process_cpu / floor.process_cpu);
    best_floor = std::min(best_floor, floor.wall);
    best_call = std::min(best_call, call.wall);
    g_fixture->web->ClearRequests();
  }
  std::printf("interleaved, %d rounds:\n", rounds);
  PrintRatios("wall", wall);
  PrintRatios("CPU, calling thread", thread_cpu);
  PrintRatios("CPU, process", process_cpu);
  std::printf("  best call / best floor %.2fx (%.2f ms / %.2f ms)\n", best_call / best_floor,
              best_call * 1e3, best_floor * 1e3);
}

// Keeps the best real time per iteration over the repetitions of each benchmark, for the ratio:
// the machine is shared, and the minimum is the figure least disturbed by other load.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.run_name.function_name;
      double t = r.GetAdjustedRealTime();
      if (!times.count(name) || t < times[name]) times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Fixture fixture;
  g_fixture = &fixture;
  if (!fixture.Start()) {
    std::fprintf(stderr, "probe_bench: cannot set up the probe against the local double\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double floor = reporter.times["BM_FloorSixteenRequests"];
  double call = reporter.times["BM_DorvexCall"];
  if (floor > 0 && call > 0) {
    std::printf("\nDorvex call / floor of its 16 requests (goal <= 1.15x):\n");
    std::printf("separate runs, best repetitions: %.2fx\n", call / floor);
  }
  InterleavedRatio(200);
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
