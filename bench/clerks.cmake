# Eight dorvex processes on one database at once against the same eight one after the other.
dorvex_bench(clerks_bench SOURCES clerks_bench.cc)
if(TARGET clerks_bench)
  target_compile_definitions(clerks_bench PRIVATE DORVEX_COMMAND="$<TARGET_FILE:dorvex>")
  add_dependencies(clerks_bench dorvex)
endif()
