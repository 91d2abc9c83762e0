# The dorvex executable. Each subcommand lives in cmd_<name>.cc with its own cmd_<name>.cmake
# that adds the source and the libraries it needs.
add_executable(dorvex main.cc)
target_include_directories(dorvex PRIVATE ${PROJECT_SOURCE_DIR})
