// One Dorvex call against the local web-service double, against the floor of its sixteen HTTP
// requests: the same sixteen POSTs (addresses and bodies as the probe sends them) sent back to
// back with libcurl to the same double, one easy handle each as the probe uses one session per
// request. The ratio Dorvex / floor is printed at the end, from the separate benchmark runs and
// from an interleaved measurement (the figure to quote on a shared machine); the goal is at most
// 1.15.
//
// The call runs as the host runs it: libDorvex.so through dlopen, the sibling doubles answering
// from a profile, settings in a temporary root, everything on 127.0.0.1.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    for (const auto& r : web->Requests()) {
      requests.emplace_back(web->BaseUrl() + r.target, r.body);
    }
    web->ClearRequests();
    return requests.size() == 16;
  }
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
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    benchmark::DoNotOptimize(curl_easy_perform(c));
    curl_slist_free_all(h);
    curl_easy_cleanup(c);
  }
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
// ratios, and the ratio of the best rounds.
void InterleavedRatio(int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  double best_floor = 1e300, best_call = 1e300;
  char16_t out[4096];
  auto seconds = [](auto&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (int i = 0; i < rounds; ++i) {
    double floor = 0, call = 0;
    auto send = [&] { floor = seconds(SendSixteenRequests); };
    auto probe = [&] { call = seconds([&] { g_fixture->dorvex(out, 4096); }); };
    if (i % 2 == 0) {
      send();
      probe();
    } else {
      probe();
      send();
    }
    ratios.push_back(call / floor);
    best_floor = std::min(best_floor, floor);
    best_call = std::min(best_call, call);
    g_fixture->web->ClearRequests();
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf(
      "interleaved, %d rounds: median ratio %.2fx (range %.2f-%.2f), best call / best "
      "floor %.2fx (%.2f ms / %.2f ms)\n",
      rounds, ratios[ratios.size() / 2], ratios.front(), ratios.back(), best_call / best_floor,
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
  if (!fixture.Start()) {
    std::fprintf(stderr, "probe_bench: cannot set up the probe against the local double\n");
    return 1;
  }
  g_fixture = &fixture;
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
