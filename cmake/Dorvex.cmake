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

# dorvex_fuzzer(NAME SOURCES fuzz.cc ... LIBS lib ... [CORPUS dir] [DICT file] [SECONDS n])
# A libFuzzer target, built only with DORVEX_FUZZ. CTest runs it for a short, bounded time on a
# copy of its seed corpus (label "fuzz"); longer runs are made by hand.
function(dorvex_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;DICT;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT DORVEX_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  set(args -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -timeout=10)
  if(F_DICT)
    list(APPEND args -dict=${F_DICT})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${F_CORPUS} -DWORK=${work}
            "-DARGS=${args}" -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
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
