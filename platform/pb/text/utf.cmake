# Text encoding at the runtime's edges; every runtime target links it.
add_library(pb_utf utf.cc)
target_include_directories(pb_utf PUBLIC ${PROJECT_SOURCE_DIR})
dorvex_test(pb_utf_test SOURCES utf_test.cc LIBS pb_utf)
dorvex_fuzzer(pb_utf_fuzz SOURCES fuzz/utf_fuzz.cc LIBS pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/utf_corpus)
