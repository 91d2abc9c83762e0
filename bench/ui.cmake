# The live session's replies: bytes after a click and a scroll of 1,000,000 rows, and an action
# over loopback HTTP against the same action handed to the session in process.
if(DORVEX_BENCH)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  dorvex_bench(bench_ui SOURCES ui_bench.cc LIBS pb_live quality_library client_db PkgConfig::HTTPLIB)
endif()
