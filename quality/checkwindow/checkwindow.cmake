# The data-quality check window w_dorvex (creation, open and close, layout, drill-down page,
# item list, findings and record list) and the batch picker w_selectpc. The check run builds on
# this window (quality/checkrun) and binds itself to the check button there.
add_library(quality_checkwindow w_dorvex.cc drilldown.cc item_list.cc findings.cc w_selectpc.cc)
target_include_directories(quality_checkwindow PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_checkwindow PUBLIC quality_frame client_ui quality_common
  quality_views pb_ui)

# The window's own tests, with no check run bound (a click runs what a test binds, or nothing).
dorvex_test(quality_checkwindow_test
  SOURCES test_checkwindow_db.cc w_dorvex_test.cc check_layout_test.cc
  drilldown_test.cc item_list_test.cc findings_test.cc w_selectpc_test.cc demo_community_test.cc
  LIBS quality_checkwindow client_db)

# The window with the client's toolbar in a person's live session.
dorvex_test(quality_checkwindow_live_test
  SOURCES test_checkwindow_db.cc toolbar_live_test.cc
  LIBS quality_checkwindow client_db pb_live)
