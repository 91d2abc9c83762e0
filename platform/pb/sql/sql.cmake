# The database: the backend interface with the values every database reads alike (pb_sql_backend),
# the backends in sql/sqlite and sql/postgres, and above them the transaction object, the
# factory that picks a backend from the connection text, and the dynamic SQL areas (pb_sql).
add_library(pb_sql_backend sql_backend.cc sql_verb.cc sql_values.cc)
target_include_directories(pb_sql_backend PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql_backend PUBLIC pb_core)
add_library(pb_sql sql.cc sql_factory.cc dynamic_sql.cc)
target_include_directories(pb_sql PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql PUBLIC pb_sql_backend pb_sql_sqlite pb_sql_postgres pb_core)
dorvex_test(pb_sql_test SOURCES sql_test.cc LIBS pb_sql)
dorvex_test(pb_sql_values_test SOURCES sql_values_test.cc LIBS pb_sql)
dorvex_test(pb_dynamic_sql_test SOURCES dynamic_sql_test.cc LIBS pb_sql)
dorvex_bench(pb_sql_bench SOURCES sql_bench.cc LIBS pb_sql)
# Test databases over both backends; the PostgreSQL server comes from the `postgres` fixture.
if(BUILD_TESTING)
  add_library(pb_sql_testing STATIC test_backend.cc)
  target_include_directories(pb_sql_testing PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(pb_sql_testing PUBLIC pb_sql GTest::gtest)
endif()
dorvex_test(pb_sql_backends_test SOURCES sql_backends_test.cc LIBS pb_sql_testing POSTGRES)
dorvex_fuzzer(pb_cells_fuzz SOURCES fuzz/cells_fuzz.cc LIBS pb_sql pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/cells_corpus)
