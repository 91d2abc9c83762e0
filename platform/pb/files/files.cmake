# Where the program's own files are, found from the executable's place.
add_library(pb_files app_files.cc)
target_include_directories(pb_files PUBLIC ${PROJECT_SOURCE_DIR})
dorvex_test(pb_files_test SOURCES app_files_test.cc LIBS pb_files)
