# Golden pages of the library's views drawn by the window renderer.
if(TARGET pb_render)
  dorvex_test(quality_views_render_test SOURCES views_render_test.cc LIBS quality_views pb_render)
endif()
