# The Windows and class-library calls of the probe over Linux: library loading, version, local
# time, module name, private profiles, the URL-moniker proxy option and an HTTP layer on libcurl.
add_library(win32_system STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/inet.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/library.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/localtime.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/module.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/profile.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/setting.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/version.cc)
target_include_directories(win32_system PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(win32_system PUBLIC CURL::libcurl ${CMAKE_DL_LIBS} Threads::Threads)

dorvex_test(win32_system_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/profile_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/system_test.cc
  LIBS win32_system)
dorvex_test(win32_inet_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/inet_test.cc
  LIBS win32_system broadband_web)
