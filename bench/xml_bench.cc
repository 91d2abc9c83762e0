// Parse time of the probe's XML document against pugixml (minimal and default modes) and
// libxml2 on the same texts.
//
// Texts of 1 and 20 MB in three markup ratios (mostly markup: small elements with attributes;
// mixed; mostly text: long GBK contents) are generated from a fixed seed. Every parser copies the
// text once and builds its whole document per parse: our class indexes it; pugixml's minimal mode
// (parse_minimal) only splits it into nodes, as ours does; its default mode also decodes entities
// and line ends; libxml2 builds its tree and, as it always does, decodes the declared encoding
// (GB18030 for GB2312) into UTF-8.
//
// Warm: all parses in one process, BENCH_ROUNDS rounds (default 9, the first not counted), the
// cases in a new random order every round and the parsers in a new random order within each, so
// that neither the heap one parse leaves nor the caches favour one side. Cold: each parse in a
// process of its own (this program run again with --one), generating its text before the clock
// starts and parsing it once, as the probe does; BENCH_ROUNDS rounds (default 5) of every case
// and parser in a random order. Each ratio is ours over the other parser's time in the same round,
// given as the median (range) over rounds of wall and process CPU time; the goals against the
// minimal mode are at most 1.2 warm and 0.9 cold. The page faults of each parse are shown beside
// them, as they decide most of a cold parse.
//
// Run by hand: xml_bench [warm|cold] (both by default). Recovery of up to 100,000 unclosed
// elements is timed after the warm cases.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/self_run.h"
#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace {

enum Mix { kMarkup = 0, kMixed = 1, kText = 2 };
const char* const kMixNames[] = {"markup", "mixed", "text"};
constexpr int kSizesMb[] = {1, 20};

enum Parser { kOwn = 0, kPugiMinimal = 1, kPugiDefault = 2, kLibxml2 = 3 };
constexpr int kParsers = 4;
const char* const kParserNames[] = {"own", "pugi-minimal", "pugi-default", "libxml2"};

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
      case kText: t += "<p>" + Gbk(rng, 400) + "\r\n" + Gbk(rng, 200) + "</p>\r\n"; break;
    }
    ++n;
  }
  t += "</root>\r\n";
  return t;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long Faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

struct Sample {
  double wall = 0, cpu = 0;
  double faults = 0;  // page faults
};

// One parse of `text` into a document that is then dropped; false when the parser refused it.
bool Parse(Parser p, const std::string& text) {
  switch (p) {
    case kOwn: {
      CXmlDoc doc;
      return doc.SetDocumentText(text.c_str());
    }
    case kPugiMinimal:
    case kPugiDefault: {
      pugi::xml_document doc;
      return doc.load_buffer(text.data(), text.size(),
                             p == kPugiMinimal ? pugi::parse_minimal : pugi::parse_default,
                             pugi::encoding_utf8);
    }
    case kLibxml2: {
      xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "GB18030",
                                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_COMPACT);
      const bool ok = doc != nullptr;
      xmlFreeDoc(doc);
      return ok;
    }
  }
  return false;
}

Sample Timed(Parser p, const std::string& text) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  const long f0 = Faults();
  if (!Parse(p, text)) {
    std::fprintf(stderr, "%s refused the text\n", kParserNames[p]);
    std::exit(1);
  }
  const double cpu = CpuSeconds() - c0;
  const auto faults = static_cast<double>(Faults() - f0);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(), cpu,
          faults};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

std::string Spread(const std::vector<double>& v, double scale, int decimals) {
  if (v.empty()) return "-";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f (%.*f-%.*f)", decimals, Median(v) * scale, decimals,
                *std::min_element(v.begin(), v.end()) * scale, decimals,
                *std::max_element(v.begin(), v.end()) * scale);
  return buf;
}

int Rounds(int fallback) {
  const char* text = std::getenv("BENCH_ROUNDS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

struct Case {
  Mix mix;
  int mb;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int mix : {kMarkup, kMixed, kText})
    for (int mb : kSizesMb) cases.push_back({static_cast<Mix>(mix), mb});
  return cases;
}

// times[case][parser]: one sample per counted round, the rounds aligned across parsers.
using Times = std::vector<std::array<std::vector<Sample>, kParsers>>;

void Report(const char* title, const std::vector<Case>& cases, const Times& times, double goal) {
  std::printf("%s: median (range) over %zu rounds\n", title,
              times.empty() ? 0 : times[0][0].size());
  std::printf("  %-8s %3s  %-14s", "text", "MB", "parser");
  std::printf(" %-26s %-22s %-22s %s\n", "ms (wall)", "own / it (wall)", "own / it (cpu)",
              "page faults");
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& own = times[c][kOwn];
    for (int p = 0; p < kParsers; ++p) {
      const auto& it = times[c][p];
      std::vector<double> ms, wall, cpu, faults;
      for (std::size_t r = 0; r < it.size(); ++r) {
        ms.push_back(it[r].wall);
        faults.push_back(it[r].faults);
        if (p != kOwn) {
          wall.push_back(own[r].wall / it[r].wall);
          cpu.push_back(own[r].cpu / it[r].cpu);
        }
      }
      std::printf("  %-8s %3d  %-14s %-26s %-22s %-22s %s\n", kMixNames[cases[c].mix], cases[c].mb,
                  kParserNames[p], Spread(ms, 1e3, 2).c_str(),
                  p == kOwn ? "" : Spread(wall, 1, 2).c_str(),
                  p == kOwn ? "" : Spread(cpu, 1, 2).c_str(), Spread(faults, 1, 0).c_str());
    }
  }
  std::printf("  (goal: own / pugi-minimal <= %.1f)\n", goal);
}

void Warm(std::mt19937& rng) {
  // Warm means the heap too: memory a parse frees stays with the process for the next one, as
  // in a program that parses again and again. Otherwise malloc hands the large blocks back to the
  // kernel at once, and each parse pays for faulting fresh pages in, a cost that lands on
  // whichever parser runs next and swamps the parse itself.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const std::vector<Case> cases = Cases();
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(MakeText(c.mix, std::size_t(c.mb) << 20));
  const int rounds = Rounds(9);
  Times times(cases.size());
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::array<Parser, kParsers> parsers = {kOwn, kPugiMinimal, kPugiDefault, kLibxml2};
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t c : order) {
      std::shuffle(parsers.begin(), parsers.end(), rng);
      for (Parser p : parsers) {
        const Sample s = Timed(p, texts[c]);
        if (round > 0) times[c][p].push_back(s);  // the first round warms the heap and caches
      }
    }
  }
  Report("warm (one process, random order)", cases, times, 1.2);
}

// Runs this program again as `--one PARSER MIX MB` and reads the parse's times from its output.
Sample Child(Parser p, const Case& c) {
  const std::optional<std::string> out =
      bench::RunSelf({"--one", std::to_string(p), std::to_string(c.mix), std::to_string(c.mb)});
  Sample s;
  if (!out || std::sscanf(out->c_str(), "%lf %lf %lf", &s.wall, &s.cpu, &s.faults) != 3) {
    std::fprintf(stderr, "the parse by %s in a process of its own failed\n", kParserNames[p]);
    std::exit(1);
  }
  return s;
}

void Cold(std::mt19937& rng) {
  const std::vector<Case> cases = Cases();
  const int rounds = Rounds(5);
  Times times(cases.size());
  std::vector<std::pair<std::size_t, Parser>> runs;
  for (std::size_t c = 0; c < cases.size(); ++c)
    for (int p = 0; p < kParsers; ++p) runs.push_back({c, static_cast<Parser>(p)});
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(runs.begin(), runs.end(), rng);
    for (const auto& [c, p] : runs) times[c][p].push_back(Child(p, cases[c]));
  }
  Report("cold (one parse in a fresh process)", cases, times, 0.9);
}

void RecoverUnclosed() {
  std::printf("recovery of unclosed elements (one parse each)\n");
  for (int n : {10000, 30000, 100000}) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "<a>";
    // Unclosed elements are an error the class recovers from, so the result is not asked.
    const auto w0 = std::chrono::steady_clock::now();
    Parse(kOwn, text);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    std::printf("  %6d <a>  %8.2f ms\n", n, ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  win32::SetAnsiCodePage(936);
  xmlInitParser();
  if (argc == 5 && std::strcmp(argv[1], "--one") == 0) {
    const Parser p = static_cast<Parser>(std::atoi(argv[2]) % kParsers);
    const std::string text =
        MakeText(static_cast<Mix>(std::atoi(argv[3]) % 3), std::size_t(std::atoi(argv[4])) << 20);
    const Sample s = Timed(p, text);
    std::printf("%.9f %.9f %.0f\n", s.wall, s.cpu, s.faults);
    return 0;
  }
  const std::string mode = argc > 1 ? argv[1] : "";
  std::mt19937 rng(std::random_device{}());
  if (mode.empty() || mode == "warm") {
    Warm(rng);
    RecoverUnclosed();
  }
  if (mode.empty() || mode == "cold") Cold(rng);
  return 0;
}
