// Throughput of the five field validators over 1,000,000 inputs each.
//
// Every pass walks the whole input set once. The baseline is a pass that only reads every UTF-16
// unit of the same inputs (a sum), timed beside each validator pass in the same iterations: the
// vs_baseline counter is the median of the validator's time per pass over the baseline's, so
// figures from different machines compare.
// The validators are also timed in the client's own formulation (runtime Pos/Mid/Match/IsDate
// per call) to show what the direct scans save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "quality/validators/blank.h"
#include "quality/validators/namenorm.h"
#include "quality/validators/phone.h"
#include "quality/validators/script_reference.h"
#include "quality/validators/sfzh.h"

namespace {

constexpr std::size_t kInputs = 1'000'000;

using Inputs = std::vector<std::u16string>;

constexpr char16_t kHan[] =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾萧田董袁潘";

char16_t Pick(std::mt19937& rng, std::u16string_view from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// Personal names of 2 to 4 characters; one in ten carries a blank, one in twenty a mark.
Inputs MakeNames() {
  std::mt19937 rng(1);
  Inputs v;
  v.reserve(kInputs);
  for (std::size_t i = 0; i < kInputs; ++i) {
    std::u16string s;
    const int n = 2 + static_cast<int>(i % 3);
    for (int k = 0; k < n; ++k) s += Pick(rng, std::u16string_view(kHan, std::size(kHan) - 1));
    if (i % 10 == 3) s.insert(1, 1, u' ');
    if (i % 20 == 7) s += u'、';
    v.push_back(std::move(s));
  }
  return v;
}

// Mobile and fixed-line numbers; some with an extension, a few written with a hyphen.
Inputs MakePhones() {
  std::mt19937 rng(2);
  Inputs v;
  v.reserve(kInputs);
  for (std::size_t i = 0; i < kInputs; ++i) {
    std::u16string s = u"1";
    for (int k = 0; k < 10; ++k) s += Pick(rng, u"0123456789");
    if (i % 8 == 1) s += u"转801";
    if (i % 16 == 5) s[4] = u'-';
    v.push_back(std::move(s));
  }
  return v;
}

// 18-character numbers with real birth dates, one in ten 15-character, a few malformed.
Inputs MakeSfzh() {
  std::mt19937 rng(3);
  Inputs v;
  v.reserve(kInputs);
  char buf[24];
  for (std::size_t i = 0; i < kInputs; ++i) {
    const int year = 1930 + static_cast<int>(rng() % 90);
    const int month = 1 + static_cast<int>(rng() % 12);
    const int day = 1 + static_cast<int>(rng() % 28);
    if (i % 10 == 4) {
      std::snprintf(buf, sizeof buf, "530102%02d%02d%02d%03d", year % 100, month, day,
                    static_cast<int>(rng() % 1000));
    } else {
      const char last = (i % 11 == 0) ? 'X' : static_cast<char>('0' + i % 10);
      std::snprintf(buf, sizeof buf, "530102%04d%02d%02d%03d%c", year, month, day,
                    static_cast<int>(rng() % 1000), last);
    }
    std::u16string s(buf, buf + std::char_traits<char>::length(buf));
    if (i % 25 == 9) s.back() = u'x';
    v.push_back(std::move(s));
  }
  return v;
}

const Inputs& Names() {
  static const Inputs v = MakeNames();
  return v;
}
const Inputs& Phones() {
  static const Inputs v = MakePhones();
  return v;
}
const Inputs& Sfzh() {
  static const Inputs v = MakeSfzh();
  return v;
}

enum Set { kNames, kPhones, kSfzh };
const Inputs& InputsOf(Set s) { return s == kNames ? Names() : s == kPhones ? Phones() : Sfzh(); }

// The baseline pass: reads every UTF-16 unit of the inputs.
void BaselinePass(const Inputs& in) {
  for (const std::u16string& s : in) {
    std::uint32_t sum = 0;
    for (const char16_t c : s) sum += c;
    benchmark::DoNotOptimize(sum);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Each iteration times one baseline pass and one validator pass over the same inputs, in
// alternating order, so that load on the machine hits both alike; the benchmark's own time is the
// validator's (manual time), and vs_baseline is the median of the iterations' ratios, with its
// range in vs_baseline_min and vs_baseline_max.
template <typename F>
void RunPasses(benchmark::State& state, Set set, F&& per_input) {
  const Inputs& in = InputsOf(set);
  auto seconds = [](auto&& pass) {
    const auto t0 = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  auto validate = [&] {
    for (const std::u16string& s : in) per_input(s);
  };
  auto baseline = [&] { BaselinePass(in); };
  std::vector<double> ratios, base;
  bool baseline_first = true;
  for (auto _ : state) {
    double b = 0, v = 0;
    if (baseline_first) {
      b = seconds(baseline);
      v = seconds(validate);
    } else {
      v = seconds(validate);
      b = seconds(baseline);
    }
    baseline_first = !baseline_first;
    state.SetIterationTime(v);
    base.push_back(b);
    if (b > 0) ratios.push_back(v / b);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
  if (!ratios.empty()) {
    state.counters["vs_baseline"] = Median(ratios);
    state.counters["vs_baseline_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["vs_baseline_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["baseline_ms"] = Median(base) * 1e3;
  }
}

void BM_f_replace_blank(benchmark::State& st) {
  RunPasses(st, kNames, [](const std::u16string& s) {
    benchmark::DoNotOptimize(quality::f_replace_blank(std::u16string_view(s)));
  });
}
void BM_gf_namenorm_check(benchmark::State& st) {
  RunPasses(st, kNames, [](const std::u16string& s) {
    benchmark::DoNotOptimize(quality::gf_namenorm_check(std::u16string_view(s)));
  });
}
void BM_gf_namenorm_check_m(benchmark::State& st) {
  RunPasses(st, kNames, [](const std::u16string& s) {
    benchmark::DoNotOptimize(quality::gf_namenorm_check_m(std::u16string_view(s)));
  });
}
void BM_gf_phone_check(benchmark::State& st) {
  RunPasses(st, kPhones, [](const std::u16string& s) {
    benchmark::DoNotOptimize(quality::gf_phone_check(std::u16string_view(s)));
  });
}
void BM_gf_sfzh_check(benchmark::State& st) {
  RunPasses(st, kSfzh, [](const std::u16string& s) {
    benchmark::DoNotOptimize(quality::gf_sfzh_check(std::u16string_view(s)));
  });
}

namespace ref = quality::script_reference;
void BM_Script_f_replace_blank(benchmark::State& st) {
  RunPasses(st, kNames,
            [](const std::u16string& s) { benchmark::DoNotOptimize(ref::ReplaceBlank(s)); });
}
void BM_Script_gf_namenorm_check(benchmark::State& st) {
  RunPasses(st, kNames, [](const std::u16string& s) {
    benchmark::DoNotOptimize(ref::NameNormCheck(s, false));
  });
}
void BM_Script_gf_phone_check(benchmark::State& st) {
  RunPasses(st, kPhones,
            [](const std::u16string& s) { benchmark::DoNotOptimize(ref::PhoneCheck(s)); });
}
void BM_Script_gf_sfzh_check(benchmark::State& st) {
  RunPasses(st, kSfzh,
            [](const std::u16string& s) { benchmark::DoNotOptimize(ref::SfzhCheck(s)); });
}

}  // namespace

BENCHMARK(BM_f_replace_blank)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gf_namenorm_check)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gf_namenorm_check_m)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gf_phone_check)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gf_sfzh_check)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_f_replace_blank)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_gf_namenorm_check)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_gf_phone_check)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_gf_sfzh_check)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
