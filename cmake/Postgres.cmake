# The throwaway PostgreSQL server of the tests (scripts/pg-cluster). Every test that needs it
# requires the CTest fixture "postgres": ctest starts one fresh server per build directory
# before the first of them and stops it after the last, and the tests find it through the
# environment variable DORVEX_TEST_PG (a libpq connection text to its maintenance database, as
# the superuser; a test makes its own databases). When the server cannot start, those tests
# fail: nothing is skipped.
#
# dorvex_test(... POSTGRES) marks a GoogleTest program's tests; dorvex_postgres_tests(NAME ...)
# marks tests added with add_test.

# A short folder of its own per build directory: the socket must fit in about 100 bytes, and
# the release and sanitizer builds may test at the same time.
string(MD5 _dorvex_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_dorvex_build_hash}" 0 12 _dorvex_build_hash)
set(DORVEX_PG_DIR "/tmp/dvpg-${_dorvex_build_hash}" CACHE PATH
    "Folder of the tests' throwaway PostgreSQL server (short: it holds the socket)")
set(DORVEX_PG_BIN "/usr/lib/postgresql/15/bin" CACHE PATH "PostgreSQL server programs")
set(DORVEX_TEST_PG "host=${DORVEX_PG_DIR} port=5432 user=dorvex dbname=postgres")

function(dorvex_postgres_tests)
  set_tests_properties(${ARGN} PROPERTIES
    FIXTURES_REQUIRED postgres
    ENVIRONMENT_MODIFICATION "DORVEX_TEST_PG=set:${DORVEX_TEST_PG}")
endfunction()

if(BUILD_TESTING)
  set(_dorvex_pg_cluster ${CMAKE_COMMAND} -E env PG_BIN=${DORVEX_PG_BIN}
      ${PROJECT_SOURCE_DIR}/scripts/pg-cluster)
  add_test(NAME postgres_start COMMAND ${_dorvex_pg_cluster} start ${DORVEX_PG_DIR})
  set_tests_properties(postgres_start PROPERTIES FIXTURES_SETUP postgres TIMEOUT 120)
  add_test(NAME postgres_stop COMMAND ${_dorvex_pg_cluster} stop ${DORVEX_PG_DIR})
  set_tests_properties(postgres_stop PROPERTIES FIXTURES_CLEANUP postgres TIMEOUT 120)
  # The server answers the connection text the tests are given.
  add_test(NAME postgres_answers
    COMMAND sh -c "exec \"$1\" \"$DORVEX_TEST_PG\" -Atqc 'select 1'" sh ${DORVEX_PG_BIN}/psql)
  dorvex_postgres_tests(postgres_answers)
  set_tests_properties(postgres_answers PROPERTIES PASS_REGULAR_EXPRESSION "^1")
endif()
