# The transaction object over SQLite, its SQL functions and the dynamic SQL areas.
add_library(pb_sql sql.cc sql_values.cc sql_functions.cc dynamic_sql.cc)
target_include_directories(pb_sql PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql PUBLIC pb_core PkgConfig::SQLITE3)
dorvex_test(pb_sql_test SOURCES sql_test.cc LIBS pb_sql)
dorvex_test(pb_sql_functions_test SOURCES sql_functions_test.cc LIBS pb_sql)
dorvex_test(pb_sql_values_test SOURCES sql_values_test.cc LIBS pb_sql)
dorvex_test(pb_dynamic_sql_test SOURCES dynamic_sql_test.cc LIBS pb_sql)
dorvex_bench(pb_sql_bench SOURCES sql_bench.cc LIBS pb_sql)
