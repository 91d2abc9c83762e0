# Golden pages of the check window and the batch picker drawn by the window renderer.
dorvex_test(quality_checkwindow_render_test
  SOURCES test_checkwindow_db.cc window_render_test.cc
  LIBS quality_checkwindow client_db pb_render)
