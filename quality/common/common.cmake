# The data-quality library's shared pieces: record states, check items and findings, the query
# rewrite in every user's copy, the rights test and the drill-down toolbar status.
add_library(quality_common query_rewrite.cc toolbar_status.cc rights.cc list_rows.cc
  rewrite_apply.cc)
target_include_directories(quality_common PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_common PUBLIC client_services pb_dw pb_sql pb_core)

dorvex_test(quality_common_test
  SOURCES query_rewrite_test.cc rights_test.cc rewrite_apply_test.cc
  LIBS quality_common PkgConfig::SQLITE3)
dorvex_fuzzer(quality_query_rewrite_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/query_rewrite_fuzz.cc
  LIBS quality_common pb_dw pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/query_rewrite_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/query_rewrite.dict)
