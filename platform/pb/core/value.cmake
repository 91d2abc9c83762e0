# Values, conversions and the built-in string functions: the runtime's core, linked by every
# other runtime area.
add_library(pb_core value.cc decimal.cc date.cc strings.cc match.cc clock.cc)
target_include_directories(pb_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_core PUBLIC pb_utf)
dorvex_test(pb_core_test
  SOURCES value_test.cc decimal_test.cc date_test.cc strings_test.cc match_test.cc clock_test.cc
  LIBS pb_core)
dorvex_fuzzer(pb_match_fuzz SOURCES fuzz/match_fuzz.cc LIBS pb_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/match_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/match.dict)
