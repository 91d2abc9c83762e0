# The workstation probe: libDorvex.so with its one export, over the settings and request layer.
add_library(probe_requests STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ansi_text.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/cgi_request.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/ini_file.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/settings.cc)
target_include_directories(probe_requests PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(probe_requests PUBLIC win32_system)

dorvex_test(probe_requests_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/cgi_request_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_test.cc
  LIBS probe_requests broadband_web)
