# Retrieve, Filter and memory of the DataWindow engine against the raw SQLite step.
dorvex_bench(bench_dw SOURCES dw_bench.cc LIBS pb_dw PkgConfig::SQLITE3)
