# Several clerks on one database and its faults, as processes of the dorvex command.
if(BUILD_TESTING)
  add_test(NAME ClerksSqlite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> sqlite)
  set_tests_properties(ClerksSqlite PROPERTIES TIMEOUT 600)
  add_test(NAME ClerksPostgres
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> postgres)
  set_tests_properties(ClerksPostgres PROPERTIES TIMEOUT 600)
  dorvex_postgres_tests(ClerksPostgres)
  # Bad input and faults of the database under the check run and the pending scan.
  add_test(NAME DatabaseFaultsSqlite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/faults_test.sh $<TARGET_FILE:dorvex> sqlite)
  set_tests_properties(DatabaseFaultsSqlite PROPERTIES TIMEOUT 600)
endif()
