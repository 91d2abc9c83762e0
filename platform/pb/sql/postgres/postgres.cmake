# The server backend: a session on the office's PostgreSQL server, the rewriter of statement
# texts for it and the values it sends and takes.
add_library(pb_sql_postgres pg_backend.cc pg_bulk.cc pg_session.cc pg_dialect.cc pg_values.cc)
target_include_directories(pb_sql_postgres PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql_postgres PUBLIC pb_sql_backend pb_core PkgConfig::LIBPQ)
dorvex_test(pb_pg_dialect_test SOURCES pg_dialect_test.cc LIBS pb_sql_postgres)
dorvex_test(pb_pg_values_test SOURCES pg_values_test.cc LIBS pb_sql_postgres)
dorvex_test(pb_pg_dialect_server_test SOURCES pg_dialect_server_test.cc LIBS pb_sql pb_utf POSTGRES)
dorvex_fuzzer(pb_pg_dialect_fuzz SOURCES fuzz/pg_dialect_fuzz.cc LIBS pb_sql_postgres pb_utf
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pg_dialect_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pg_dialect.dict)
