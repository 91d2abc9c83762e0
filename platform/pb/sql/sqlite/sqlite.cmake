# The embedded backend: a SQLite file, its values and the SQL functions it registers.
add_library(pb_sql_sqlite sqlite_backend.cc sqlite_bulk.cc sqlite_values.cc sqlite_functions.cc)
target_include_directories(pb_sql_sqlite PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_sql_sqlite PUBLIC pb_sql_backend pb_core PkgConfig::SQLITE3)
dorvex_test(pb_sql_functions_test SOURCES sqlite_functions_test.cc LIBS pb_sql)
