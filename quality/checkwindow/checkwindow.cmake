# The data-quality check window w_dorvex (creation, open and close, layout, drill-down page,
# item list, findings and record list) and the batch picker w_selectpc. The check run's window
# functions are defined in quality/checkrun (quality_checkrun).
add_library(quality_checkwindow w_dorvex.cc check_layout.cc drilldown.cc drilldown_page.cc
  frame_design.cc item_frame.cc item_list.cc
  findings.cc w_selectpc.cc)
target_include_directories(quality_checkwindow PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_checkwindow PUBLIC client_ui quality_common quality_views pb_ui)

# The window's own tests run against a stand-in of the check run (fake_checkrun.cc).
dorvex_test(quality_checkwindow_test
  SOURCES test_checkwindow_db.cc fake_checkrun.cc w_dorvex_test.cc check_layout_test.cc
  drilldown_test.cc item_list_test.cc findings_test.cc w_selectpc_test.cc demo_community_test.cc
  LIBS quality_checkwindow client_db)

# The window with the real check run, once that library is part of the tree.
if(TARGET quality_checkrun)
  dorvex_test(quality_checkwindow_run_test
    SOURCES test_checkwindow_db.cc checkwindow_run_test.cc
    LIBS quality_checkwindow quality_checkrun client_db)
endif()
