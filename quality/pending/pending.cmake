# The pending-items reminder gf_waitdeal and the pending-items window w_waitdeal: look-ahead
# days, condition texts, the reminder, the window's frame, scan, drill-down page, item list and
# category and record lists.
add_library(quality_pending lookahead.cc pending_conditions.cc gf_waitdeal.cc w_waitdeal.cc
  scan.cc drilldown.cc item_list.cc records.cc)
target_include_directories(quality_pending PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_pending PUBLIC quality_frame client_ui quality_common
  quality_views pb_ui)

dorvex_test(quality_pending_test
  SOURCES pending_conditions_test.cc gf_waitdeal_test.cc w_waitdeal_test.cc test_pending_db.cc
    ${PROJECT_SOURCE_DIR}/platform/client/test_community.cc
  LIBS quality_pending client_db pb_utf)

# The check run, the pending scan and the reminder on both database backends, each in the
# client session the jobs open.
dorvex_test(quality_backends_test SOURCES backends_test.cc
  LIBS quality_library client_db pb_sql_testing POSTGRES)
