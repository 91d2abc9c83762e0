# The transaction object over SQLite or PostgreSQL, its SQL functions, the PostgreSQL dialect and
# values, and the dynamic SQL areas.
add_library(pb_sql sql.cc sql_values.cc sql_functions.cc dynamic_sql.cc pg_dialect.cc
  pg_values.cc pg_session.cc)
target_include_directories(pb_sql PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql PUBLIC pb_core PkgConfig::SQLITE3 PkgConfig::LIBPQ)
dorvex_test(pb_sql_test SOURCES sql_test.cc LIBS pb_sql)
dorvex_test(pb_sql_functions_test SOURCES sql_functions_test.cc LIBS pb_sql)
dorvex_test(pb_sql_values_test SOURCES sql_values_test.cc LIBS pb_sql)
dorvex_test(pb_dynamic_sql_test SOURCES dynamic_sql_test.cc LIBS pb_sql)
dorvex_bench(pb_sql_bench SOURCES sql_bench.cc LIBS pb_sql)
dorvex_test(pb_pg_dialect_test SOURCES pg_dialect_test.cc LIBS pb_sql)
dorvex_test(pb_pg_values_test SOURCES pg_values_test.cc LIBS pb_sql)
# Test databases over both backends; the PostgreSQL server comes from the `postgres` fixture.
if(BUILD_TESTING)
  add_library(pb_sql_testing STATIC test_backend.cc)
  target_include_directories(pb_sql_testing PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(pb_sql_testing PUBLIC pb_sql GTest::gtest)
endif()
dorvex_test(pb_sql_backends_test SOURCES sql_backends_test.cc LIBS pb_sql_testing POSTGRES)
dorvex_fuzzer(pb_pg_dialect_fuzz SOURCES fuzz/pg_dialect_fuzz.cc LIBS pb_sql pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pg_dialect_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pg_dialect.dict)
dorvex_fuzzer(pb_cells_fuzz SOURCES fuzz/cells_fuzz.cc LIBS pb_sql pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/cells_corpus)
dorvex_test(pb_pg_dialect_server_test SOURCES pg_dialect_server_test.cc LIBS pb_sql pb_utf POSTGRES)
