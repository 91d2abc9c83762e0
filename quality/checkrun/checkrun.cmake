# The data-quality check run: the check button's script and the check window's functions that
# count, check and mark the records of every check item, fill the statistics report and store
# the quality score.
#
# An object library: the window's own code (quality_checkwindow, linked after it) calls these
# functions, so they must all be in every program that links the window, whether or not the
# program calls one of them itself.
add_library(quality_checkrun OBJECT check_run.cc item_loop.cc record_marks.cc state_counts.cc
  fixed_rules.cc age_marks.cc statistics_report.cc quality_score.cc progress.cc)
target_include_directories(quality_checkrun PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_checkrun PUBLIC quality_checkwindow)

dorvex_test(quality_checkrun_pieces_test SOURCES checkrun_pieces_test.cc LIBS quality_checkrun)
dorvex_test(quality_checkrun_test SOURCES checkrun_test.cc window_functions_test.cc
  test_checkrun_db.cc
  LIBS quality_checkrun client_db)
