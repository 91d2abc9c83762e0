# Values, conversions and the built-in string functions: the runtime's core, linked by every
# other runtime area.
add_library(pb_core value.cc decimal.cc date.cc strings.cc match.cc clock.cc)
target_include_directories(pb_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_core PUBLIC pb_utf)
