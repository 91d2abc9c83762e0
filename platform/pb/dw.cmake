# DataWindow objects: definitions, their file format and the registry.
add_library(pb_dw dw_def.cc dw_format.cc dw_registry.cc)
target_include_directories(pb_dw PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_dw PUBLIC pb_utf)
dorvex_test(pb_dw_format_test SOURCES dw_format_test.cc LIBS pb_dw)
