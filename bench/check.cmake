# The whole check run of dorvex check against the floor of its own SQL through the raw C API.
dorvex_bench(bench_check SOURCES check_bench.cc LIBS quality_checkrun client_db PkgConfig::SQLITE3)
# The same on a PostgreSQL server against the floor of its own SQL through libpq.
dorvex_bench(bench_check_pg SOURCES check_pg_bench.cc LIBS quality_checkrun client_db PkgConfig::LIBPQ)
# The statement-replay floor that bench_check and bench_pending share.
dorvex_test(bench_sql_floor_test SOURCES sql_floor_test.cc LIBS PkgConfig::SQLITE3)
if(TARGET bench_sql_floor_test)
  target_include_directories(bench_sql_floor_test PRIVATE ${PROJECT_SOURCE_DIR})
endif()
