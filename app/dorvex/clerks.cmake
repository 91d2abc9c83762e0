# Several clerks on one database and its faults, as processes of the dorvex command.
if(BUILD_TESTING)
  add_test(NAME ClerksSqlite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> sqlite)
  set_tests_properties(ClerksSqlite PROPERTIES TIMEOUT 600)
  add_test(NAME ClerksPostgres
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> postgres)
  set_tests_properties(ClerksPostgres PROPERTIES TIMEOUT 600)
  dorvex_postgres_tests(ClerksPostgres)
  # Clerks who meet at the first check of a community; large enough that the server's scans of
  # the persons table start where another one's is.
  add_test(NAME ClerksPostgresFirstCheck
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> postgres 100000
            first)
  set_tests_properties(ClerksPostgresFirstCheck PROPERTIES TIMEOUT 600)
  dorvex_postgres_tests(ClerksPostgresFirstCheck)
  # Bad input and faults of the database under the check run and the pending scan.
  add_test(NAME DatabaseFaultsSqlite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/faults_test.sh $<TARGET_FILE:dorvex> sqlite)
  set_tests_properties(DatabaseFaultsSqlite PROPERTIES TIMEOUT 600)
  # It stops and starts its server, so it runs a server of its own.
  add_test(NAME DatabaseFaultsPostgres
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pg_faults_test.sh $<TARGET_FILE:dorvex>
            ${PROJECT_SOURCE_DIR}/scripts/pg-cluster)
  set_tests_properties(DatabaseFaultsPostgres PROPERTIES TIMEOUT 600
    ENVIRONMENT "PG_BIN=${DORVEX_PG_BIN}")
endif()
