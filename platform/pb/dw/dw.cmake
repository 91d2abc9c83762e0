# DataWindow objects and the DataWindow engine.
add_library(pb_dw dw_def.cc dw_presentation.cc dw_format.cc dw_registry.cc dw_describe.cc dw_display.cc
  dw_store.cc dw_compiled.cc dw_engine.cc dw_retrieve.cc)
target_include_directories(pb_dw PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_dw PUBLIC pb_expr pb_sql pb_core pb_utf)
dorvex_test(pb_dw_format_test SOURCES dw_format_test.cc LIBS pb_dw)
dorvex_test(pb_dw_describe_test SOURCES dw_describe_test.cc LIBS pb_dw)
dorvex_test(pb_dw_display_test SOURCES dw_display_test.cc LIBS pb_dw)
dorvex_test(pb_dw_store_test SOURCES dw_store_test.cc LIBS pb_dw)
dorvex_test(pb_dw_engine_test SOURCES dw_engine_test.cc LIBS pb_dw)
dorvex_test(pb_dw_model_test SOURCES dw_model_test.cc LIBS pb_dw)
dorvex_test(pb_dw_library_calls_test SOURCES dw_library_calls_test.cc LIBS pb_dw)
dorvex_fuzzer(pb_dw_modify_fuzz SOURCES fuzz/dw_modify_fuzz.cc LIBS pb_dw
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dw_modify_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dw.dict MAX_LEN 65536)
dorvex_fuzzer(pb_dw_format_fuzz SOURCES fuzz/dw_format_fuzz.cc LIBS pb_dw
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dw_format_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dw.dict MAX_LEN 65536)
dorvex_fuzzer(pb_sql_text_fuzz SOURCES fuzz/sql_text_fuzz.cc LIBS pb_dw pb_sql
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/sql_text_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/sql_text.dict)
