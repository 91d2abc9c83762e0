# The broadband application's five sibling libraries as real shared libraries (doubles that
# answer from a profile file, by default from Linux), and its web service as a local HTTP
# server. The siblings are built into one folder with the probe's libDorvex.so, since the probe
# loads them from its own directory: lib/dorvex, as an installation holds them.
set(DORVEX_PROBE_LIB_DIR ${CMAKE_BINARY_DIR}/lib/dorvex CACHE INTERNAL
    "Folder of libDorvex.so and its sibling libraries")

add_library(broadband_double_profile STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/double_profile.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/linux_facts.cc)
target_include_directories(broadband_double_profile PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(broadband_double_profile PROPERTIES CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)

foreach(sibling Ulvane Kestrin Morvid Tessal Quillon)
  string(TOLOWER ${sibling} src)
  add_library(${sibling} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/${src}.cc)
  target_link_libraries(${sibling} PRIVATE broadband_double_profile)
  set_target_properties(${sibling} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${DORVEX_PROBE_LIB_DIR})
endforeach()
add_custom_target(broadband_siblings DEPENDS Ulvane Kestrin Morvid Tessal Quillon)
install(TARGETS Ulvane Kestrin Morvid Tessal Quillon
        LIBRARY DESTINATION lib/dorvex)

add_library(broadband_web STATIC ${CMAKE_CURRENT_SOURCE_DIR}/web_service.cc)
target_include_directories(broadband_web PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(broadband_web PUBLIC Threads::Threads)

dorvex_test(broadband_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/broadband_test.cc
  LIBS broadband_web ${CMAKE_DL_LIBS})
if(TARGET broadband_test)
  target_compile_definitions(broadband_test PRIVATE DORVEX_SIBLING_DIR="${DORVEX_PROBE_LIB_DIR}")
  add_dependencies(broadband_test broadband_siblings)
endif()
