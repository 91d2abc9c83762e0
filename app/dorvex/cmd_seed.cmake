target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_seed.cc)
target_link_libraries(dorvex PRIVATE client_db)
if(BUILD_TESTING)
  add_test(NAME SeedCli
    COMMAND ${PROJECT_SOURCE_DIR}/platform/client/seed_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
