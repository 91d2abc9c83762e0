# dorvex check: the data-quality check run of the check window on a client database.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_check.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/check_result.cc)
target_link_libraries(dorvex PRIVATE quality_library quality_checkrun pb_utf)
if(BUILD_TESTING)
  add_test(NAME CheckCli
    COMMAND ${PROJECT_SOURCE_DIR}/quality/checkrun/check_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
