# The dorvex executable. Each subcommand lives in cmd_<name>.cc with its own cmd_<name>.cmake
# that adds the source and the libraries it needs; cli_util holds what they share.
add_executable(dorvex main.cc cli_util.cc)
target_include_directories(dorvex PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(dorvex PRIVATE pb_core pb_utf)
