# dorvex pending: the pending-items window w_waitdeal and its scan on a client database.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_pending.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/scan_result.cc)
target_link_libraries(dorvex PRIVATE quality_pending pb_utf)
if(BUILD_TESTING)
  add_test(NAME PendingCli
    COMMAND ${PROJECT_SOURCE_DIR}/quality/pending/pending_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
