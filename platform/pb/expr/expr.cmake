# DataWindow expressions: compiled once against a DataWindow's columns, evaluated per row by
# filters, finds, sorts and computed fields.
add_library(pb_expr expr_parse.cc expr_eval.cc)
target_include_directories(pb_expr PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_expr PUBLIC pb_core)
dorvex_test(pb_expr_test SOURCES expr_test.cc LIBS pb_expr)
dorvex_fuzzer(pb_expr_fuzz SOURCES fuzz/expr_fuzz.cc LIBS pb_expr
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/expr_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/expr.dict MAX_LEN 65536)
