# The dorvex executable. Each subcommand lives in cmd_<name>.cc with its own cmd_<name>.cmake
# that adds the source and the libraries it needs; the other sources hold what they share
# (options and errors, JSON, text tables, the watch on refused saves, the client's options, the
# rows and boxes of a finished run).
find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
add_library(dorvex_text STATIC display_width.cc text_table.cc)
target_include_directories(dorvex_text PUBLIC ${PROJECT_SOURCE_DIR})
dorvex_test(dorvex_text_test SOURCES display_width_test.cc LIBS dorvex_text)

add_executable(dorvex main.cc cli_util.cc options.cc saves.cc client_options.cc run_result.cc)
target_include_directories(dorvex PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(dorvex PRIVATE dorvex_text quality_library quality_pending pb_sql pb_core pb_utf
                      CLI11::CLI11 nlohmann_json::nlohmann_json)
install(TARGETS dorvex RUNTIME DESTINATION bin)
dorvex_test(dorvex_saves_test SOURCES saves_test.cc saves.cc cli_util.cc
            LIBS pb_sql pb_core pb_utf)
dorvex_test(dorvex_run_result_test SOURCES run_result_test.cc run_result.cc cli_util.cc
            LIBS pb_ui pb_dw pb_core pb_utf)
if(BUILD_TESTING)
  add_test(NAME DorvexCli COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cli_test.sh $<TARGET_FILE:dorvex>)
endif()
if(BUILD_TESTING)
  # Installs this build into a temporary prefix; needs the probe's libraries built first.
  add_test(NAME DorvexInstall
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
endif()
