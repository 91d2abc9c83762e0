# The workstation probe: libDorvex.so with its one export, over the settings and request layer.
add_library(probe_requests STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ansi_text.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/cgi_request.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/ini_file.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/settings.cc)
target_include_directories(probe_requests PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(probe_requests PUBLIC win32_system win32_text)

dorvex_test(probe_requests_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/cgi_request_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_test.cc
  LIBS probe_requests broadband_web)

# The check and its reply; the XML document class serves escaping and the client configuration.
add_library(probe_check STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/check.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/reply.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/siblings.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/xml_use.cc)
target_include_directories(probe_check PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(probe_check PUBLIC probe_requests probe_xml)

dorvex_test(probe_check_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/check_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/reply_test.cc
  LIBS probe_check broadband_web)

# libDorvex.so, beside the sibling libraries (DORVEX_PROBE_LIB_DIR, set by platform/broadband).
add_library(Dorvex SHARED
  ${CMAKE_CURRENT_SOURCE_DIR}/dorvex_app.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/dorvex_export.cc)
target_link_libraries(Dorvex PRIVATE probe_check win32_text)
target_link_options(Dorvex PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/dorvex.map)
set_target_properties(Dorvex PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${DORVEX_PROBE_LIB_DIR}
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dorvex.map)
add_dependencies(Dorvex broadband_siblings)
install(TARGETS Dorvex LIBRARY DESTINATION lib/dorvex)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/demo_profile.txt DESTINATION share/dorvex)
# The build tree holds the demo profile where an installation does, so that the help's example
# works from both.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/dorvex)
file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/demo_profile.txt
     ${CMAKE_BINARY_DIR}/share/dorvex/demo_profile.txt SYMBOLIC)

if(BUILD_TESTING)
  dorvex_test(probe_export_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dorvex_export_test.cc
    LIBS broadband_web pb_utf ${CMAKE_DL_LIBS})
  target_compile_definitions(probe_export_test PRIVATE
    DORVEX_PROBE_LIBRARY="$<TARGET_FILE:Dorvex>")
  add_dependencies(probe_export_test Dorvex)
endif()

dorvex_fuzzer(probe_profile_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/profile_fuzz.cc
  LIBS win32_system CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/profile_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/profile.dict)
dorvex_fuzzer(probe_reply_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/reply_fuzz.cc
  LIBS probe_check CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/reply_corpus)
dorvex_fuzzer(probe_settings_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/settings_fuzz.cc
  LIBS probe_requests broadband_double_profile
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/settings_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/settings.dict)
dorvex_fuzzer(probe_answer_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/answer_fuzz.cc
  LIBS probe_check broadband_web CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/answer_corpus
  MAX_LEN 131072)
