# Helpers shared by every directory of the tree.
#
# Each directory's CMakeLists.txt only calls dorvex_include_parts(): the targets live in the
# directory's *.cmake files, one file per area, so that areas can grow without touching each other.

macro(dorvex_include_parts)
  file(GLOB _dorvex_parts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
  list(SORT _dorvex_parts)
  foreach(_part IN LISTS _dorvex_parts)
    include(${_part})
  endforeach()
endmacro()

# dorvex_test(NAME SOURCES a_test.cc ... LIBS lib ... [POSTGRES])
# A GoogleTest executable registered with CTest; nothing in the fuzz build. POSTGRES: its tests
# need the tests' PostgreSQL server (cmake/Postgres.cmake).
function(dorvex_test name)
  cmake_parse_arguments(T "POSTGRES" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties ENVIRONMENT "DORVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_POSTGRES)
    list(APPEND properties FIXTURES_REQUIRED postgres
         ENVIRONMENT_MODIFICATION "DORVEX_TEST_PG=set:${DORVEX_TEST_PG}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# dorvex_fuzzer(NAME SOURCES fuzz.cc ... LIBS lib ... [CORPUS dir] [DICT file] [MAX_LEN bytes]
#               [SECONDS n])
# A libFuzzer target, built only with DORVEX_FUZZ. CORPUS holds the hand-made seeds and, in its
# folder "grown", the minimised corpus that longer runs grew (scripts/fuzz --update); libFuzzer
# reads both. MAX_LEN raises the input length for targets whose faults need large inputs. CTest
# runs the target for a few seconds (SECONDS, default 5) on a scratch copy of the corpus (label
# "fuzz"); scripts/fuzz runs every target for longer, from the list written to
# build/fuzz/fuzz_targets.txt.
function(dorvex_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;DICT;MAX_LEN;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT DORVEX_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  set(options -rss_limit_mb=2048 -timeout=10)
  if(F_DICT)
    list(APPEND options -dict=${F_DICT})
  endif()
  if(F_MAX_LEN)
    list(APPEND options -max_len=${F_MAX_LEN})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  set(args -max_total_time=${F_SECONDS} ${options})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${F_CORPUS} -DWORK=${work}
            "-DARGS=${args}" -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  # One line per target for scripts/fuzz: name, program, corpus folder, options.
  string(REPLACE ";" " " options "${options}")
  set_property(GLOBAL APPEND_STRING PROPERTY DORVEX_FUZZ_TARGETS
    "${name}\t$<TARGET_FILE:${name}>\t${F_CORPUS}\t${options}\n")
  get_property(deferred GLOBAL PROPERTY DORVEX_FUZZ_LIST_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY DORVEX_FUZZ_LIST_DEFERRED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _dorvex_write_fuzz_list)
  endif()
endfunction()

function(_dorvex_write_fuzz_list)
  get_property(lines GLOBAL PROPERTY DORVEX_FUZZ_TARGETS)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}")
endfunction()

# dorvex_bench(NAME SOURCES b.cc ... LIBS lib ...): a Google Benchmark program, run by hand.
function(dorvex_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT DORVEX_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
