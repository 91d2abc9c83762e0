# The pending scan of dorvex pending against the floor of its own SQL through the raw C API.
dorvex_bench(bench_pending SOURCES pending_bench.cc LIBS quality_library client_db PkgConfig::SQLITE3)
