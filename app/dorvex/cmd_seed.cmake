target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_seed.cc)
target_link_libraries(dorvex PRIVATE client_db)
if(BUILD_TESTING)
  add_test(NAME SeedCli
    COMMAND ${PROJECT_SOURCE_DIR}/platform/client/seed_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
if(BUILD_TESTING)
  add_test(NAME SeedCliPostgres
    COMMAND ${PROJECT_SOURCE_DIR}/platform/client/seed_pg_cli_test.sh $<TARGET_FILE:dorvex>)
  dorvex_postgres_tests(SeedCliPostgres)
  set_tests_properties(SeedCliPostgres PROPERTIES
    ENVIRONMENT "PATH=${DORVEX_PG_BIN}:$ENV{PATH}")
endif()
