# Drawing a window whose record list holds a million records, against that list's Retrieve.
dorvex_bench(bench_render SOURCES render_bench.cc LIBS pb_render pb_sql PkgConfig::SQLITE3)
