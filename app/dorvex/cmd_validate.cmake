# dorvex validate: the field validators over texts.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_validate.cc)
target_link_libraries(dorvex PRIVATE quality_validators pb_utf)
if(BUILD_TESTING)
  add_test(NAME ValidatorCli
    COMMAND ${PROJECT_SOURCE_DIR}/quality/validators/validate_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
