# Runs a fuzz target on an input that it must report (cmake/fuzz_halt_check.cc) the way
# scripts/fuzz runs a target: the run must fail and leave the input in its findings folder.
# Whatever UBSAN_OPTIONS the caller set, the build itself must halt.
set(ENV{UBSAN_OPTIONS} "halt_on_error=0")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
file(WRITE ${WORK}/corpus/overflow "OO")
execute_process(COMMAND ${FUZZER} -runs=10 -artifact_prefix=${WORK}/findings/ ${WORK}/corpus
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE log)
file(GLOB findings "${WORK}/findings/*")
if(rc EQUAL 0 OR NOT findings)
  message(FATAL_ERROR "an undefined-behaviour report did not stop the run (exit ${rc}, "
                      "findings: ${findings}):\n${log}")
endif()
