// A fuzz target with a signed overflow on one input, built with the fuzz build's flags: the run
// over that input must stop with a finding saved, as an address error stops it
// (cmake/ExpectFuzzFinding.cmake). A run that only prints the report is called clean.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] != 'O') return 0;
  volatile int big = INT_MAX;
  const int sum = big + data[1];  // overflows for every second byte above 0
  return sum == 0 ? 1 : 0;
}
