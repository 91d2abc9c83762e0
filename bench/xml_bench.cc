// Parse throughput of the probe's XML document against pugixml on the same texts.
//
// Texts of 1, 5 and 20 MB in three markup ratios (mostly markup: small elements with attributes;
// mixed; mostly text: long GBK contents) are generated once. Each pugixml benchmark records its
// time per parse; the matching CXmlDoc benchmark, registered after it and run in the same process,
// reports vs_pugixml = its own time per parse over pugixml's (the goal is at most 1.5). Both sides
// copy the text once (SetDocumentText, load_buffer) and build their whole index.
// Recovery of 100,000 unclosed elements, which is quadratic, is timed on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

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

std::map<std::pair<int, int>, double> g_pugiSeconds;

void BM_Pugixml(benchmark::State& state) {
  const int mix = static_cast<int>(state.range(0)), mb = static_cast<int>(state.range(1));
  const std::string& text = Text(mix, mb);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                               pugi::encoding_utf8);
    benchmark::DoNotOptimize(r);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_pugiSeconds[{mix, mb}] = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel(kMixNames[mix]);
}

void BM_CXmlDoc(benchmark::State& state) {
  win32::SetAnsiCodePage(936);
  const int mix = static_cast<int>(state.range(0)), mb = static_cast<int>(state.range(1));
  const std::string& text = Text(mix, mb);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    CXmlDoc doc;
    bool ok = doc.SetDocumentText(text.c_str());
    benchmark::DoNotOptimize(ok);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double own = total / static_cast<double>(state.iterations());
  auto it = g_pugiSeconds.find({mix, mb});
  if (it != g_pugiSeconds.end() && it->second > 0) state.counters["vs_pugixml"] = own / it->second;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel(kMixNames[mix]);
}

// Interleaved registration: each pugixml run precedes the CXmlDoc run it is compared with.
void RegisterPairs() {
  for (int mix : {0, 1, 2}) {
    for (int mb : {1, 5, 20}) {
      benchmark::RegisterBenchmark("BM_Pugixml", BM_Pugixml)->Args({mix, mb})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_CXmlDoc", BM_CXmlDoc)->Args({mix, mb})
          ->Unit(benchmark::kMillisecond);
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
