# The data-quality library put together: the one install call that hands the client the
# library's windows, the check run and the bulk-correction menu, and the client session every
# job of the dorvex command opens around them.
add_library(quality_library install.cc client_session.cc)
target_include_directories(quality_library PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_library PUBLIC quality_checkrun quality_pending quality_check_pop
  quality_views client_ui client_schema pb_ui pb_dw pb_sql pb_core pb_utf)

dorvex_test(quality_library_test
  SOURCES client_session_test.cc ${PROJECT_SOURCE_DIR}/platform/client/test_community.cc
  LIBS quality_library client_db)
