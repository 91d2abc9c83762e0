# DataWindow objects and the DataWindow engine.
add_library(pb_dw dw_def.cc dw_format.cc dw_registry.cc dw_describe.cc dw_display.cc
  dw_store.cc)
target_include_directories(pb_dw PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_dw PUBLIC pb_core pb_utf)
dorvex_test(pb_dw_format_test SOURCES dw_format_test.cc LIBS pb_dw)
dorvex_test(pb_dw_describe_test SOURCES dw_describe_test.cc LIBS pb_dw)
dorvex_test(pb_dw_display_test SOURCES dw_display_test.cc LIBS pb_dw)
dorvex_test(pb_dw_store_test SOURCES dw_store_test.cc LIBS pb_dw)
