# The window renderer: a window of the window model drawn as one self-contained HTML page.
add_library(pb_render ui_units.cc ui_color.cc ui_paint.cc ui_pictures.cc ui_render.cc ui_render_dw.cc)
target_include_directories(pb_render PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_render PUBLIC pb_ui)
dorvex_test(pb_render_test SOURCES ui_units_test.cc ui_render_test.cc LIBS pb_render)
dorvex_fuzzer(pb_view_fuzz SOURCES fuzz/view_fuzz.cc LIBS pb_render pb_sql
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/view_corpus
  DICT ${PROJECT_SOURCE_DIR}/platform/pb/dw/fuzz/dw.dict MAX_LEN 65536)
