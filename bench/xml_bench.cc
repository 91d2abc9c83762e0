// Parse throughput of the probe's XML document against pugixml on the same texts.
//
// Texts of 1, 5 and 20 MB in three markup ratios (mostly markup: small elements with attributes;
// mixed; mostly text: long GBK contents) are generated once. Each benchmark parses one text with
// both parsers in turn, once each per iteration, and reports the medians of the times per parse
// (pugi_ms, own_ms) and the ratios of the medians of wall and thread CPU time (wall_ratio,
// cpu_ratio; the goal is at most 1.5). Both sides copy the text once (SetDocumentText,
// load_buffer) and build their whole index into a new document per parse.
// Recovery of 100,000 unclosed elements is timed on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace {

enum Mix { kMarkup = 0, kMixed = 1, kText = 2 };
const char* const kMixNames[] = {"markup", "mixed", "text"};

std::string Gbk(std::mt19937& rng, std::size_t chars) {
  std::string s;
  for (std::size_t i = 0; i < chars; ++i) {
    s += static_cast<char>(0xB0 + rng() % 0x28);  // GB2312 ideograph rows
    s += static_cast<char>(0xA1 + rng() % 0x5E);
  }
  return s;
}

std::string MakeText(Mix mix, std::size_t bytes) {
  std::mt19937 rng(7);
  std::string t = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>\r\n";
  std::size_t n = 0;
  while (t.size() < bytes) {
    switch (mix) {
      case kMarkup:
        t += "<item id=\"" + std::to_string(n) + "\" kind='a' flag=\"1\"><v x=\"2\"/><w/></item>\n";
        break;
      case kMixed:
        t += "<rec no=\"" + std::to_string(n) + "\"><name>" + Gbk(rng, 4) + "</name><addr>" +
             Gbk(rng, 12) + " &amp; " + Gbk(rng, 6) + "</addr></rec>\r\n";
        break;
      case kText:
        t += "<p>" + Gbk(rng, 400) + "\r\n" + Gbk(rng, 200) + "</p>\r\n";
        break;
    }
    ++n;
  }
  t += "</root>\r\n";
  return t;
}

const std::string& Text(int mix, int mb) {
  static std::map<std::pair<int, int>, std::string> cache;
  auto& s = cache[{mix, mb}];
  if (s.empty()) s = MakeText(static_cast<Mix>(mix), static_cast<std::size_t>(mb) << 20);
  return s;
}

struct Sample {
  double wall;
  double cpu;
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Parse>
Sample Timed(Parse parse) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = ThreadCpuSeconds();
  parse();
  const double c1 = ThreadCpuSeconds();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(), c1 - c0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// One iteration parses the text once with each parser, alternating which goes first so that
// neither always finds the caches warmed by the other. Load on the machine hits both sides of a
// repetition alike, and the medians drop the repetitions that a burst hit.
void BM_Parse(benchmark::State& state) {
  win32::SetAnsiCodePage(936);
  const int mix = static_cast<int>(state.range(0)), mb = static_cast<int>(state.range(1));
  const std::string& text = Text(mix, mb);
  std::vector<double> pugiWall, pugiCpu, ownWall, ownCpu;
  auto pugiParse = [&] {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                               pugi::encoding_utf8);
    benchmark::DoNotOptimize(r);
  };
  auto ownParse = [&] {
    CXmlDoc doc;
    bool ok = doc.SetDocumentText(text.c_str());
    benchmark::DoNotOptimize(ok);
  };
  bool pugiFirst = true;
  for (auto _ : state) {
    Sample p{}, o{};
    if (pugiFirst) {
      p = Timed(pugiParse);
      o = Timed(ownParse);
    } else {
      o = Timed(ownParse);
      p = Timed(pugiParse);
    }
    pugiFirst = !pugiFirst;
    pugiWall.push_back(p.wall);
    pugiCpu.push_back(p.cpu);
    ownWall.push_back(o.wall);
    ownCpu.push_back(o.cpu);
  }
  const double pw = Median(pugiWall), pc = Median(pugiCpu);
  const double ow = Median(ownWall), oc = Median(ownCpu);
  state.counters["pugi_ms"] = pw * 1e3;
  state.counters["own_ms"] = ow * 1e3;
  if (pw > 0) state.counters["wall_ratio"] = ow / pw;
  if (pc > 0) state.counters["cpu_ratio"] = oc / pc;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel(kMixNames[mix]);
}

void RegisterPairs() {
  for (int mix : {0, 1, 2}) {
    for (int mb : {1, 5, 20}) {
      benchmark::RegisterBenchmark("BM_Parse", BM_Parse)->Args({mix, mb})
          ->Iterations(mb == 1 ? 41 : mb == 5 ? 21 : 11)->Unit(benchmark::kMillisecond);
    }
  }
}

void BM_RecoverUnclosed(benchmark::State& state) {
  win32::SetAnsiCodePage(936);
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += "<a>";
  for (auto _ : state) {
    CXmlDoc doc;
    benchmark::DoNotOptimize(doc.SetDocumentText(text.c_str()));
  }
}
BENCHMARK(BM_RecoverUnclosed)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  RegisterPairs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
