# The data-quality check run: the check button's script and the check window's functions that
# count, check and mark the records of every check item, fill the statistics report and store
# the quality score. InstallCheckWindow binds the run to the window's check button.
add_library(quality_checkrun check_run.cc item_loop.cc record_marks.cc state_counts.cc
  fixed_rules.cc age_marks.cc statistics_report.cc quality_score.cc progress.cc)
target_include_directories(quality_checkrun PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_checkrun PUBLIC quality_checkwindow)

dorvex_test(quality_checkrun_rules_score_test SOURCES rules_and_score_test.cc LIBS quality_checkrun)
dorvex_test(quality_checkrun_test SOURCES checkrun_test.cc window_functions_test.cc
  test_checkrun_db.cc
  LIBS quality_checkrun client_db)
# The check window with the real run, opened and clicked as a user would.
dorvex_test(quality_checkwindow_run_test
  SOURCES ${PROJECT_SOURCE_DIR}/quality/checkwindow/test_checkwindow_db.cc checkwindow_run_test.cc
  LIBS quality_checkrun client_db)
