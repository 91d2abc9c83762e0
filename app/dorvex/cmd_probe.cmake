# dorvex probe: loads libDorvex.so (the one installed or built with it, under lib/dorvex) and
# calls it against the local web-service double.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_probe.cc)
target_link_libraries(dorvex PRIVATE broadband_web broadband_double_profile pb_utf pb_files
                      win32_text ${CMAKE_DL_LIBS})
if(TARGET Dorvex)
  add_dependencies(dorvex Dorvex)
  if(BUILD_TESTING)
    add_test(NAME ProbeCli COMMAND ${PROJECT_SOURCE_DIR}/probe/probe_cli_test.sh
             $<TARGET_FILE:dorvex> ${PROJECT_SOURCE_DIR}/probe/demo_profile.txt)
  endif()
endif()
