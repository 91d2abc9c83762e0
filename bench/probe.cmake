# One Dorvex call against the floor of its sixteen HTTP requests.
if(TARGET Dorvex)
  dorvex_bench(probe_bench SOURCES probe_bench.cc LIBS broadband_web CURL::libcurl
               ${CMAKE_DL_LIBS})
  if(TARGET probe_bench)
    target_include_directories(probe_bench PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(probe_bench PRIVATE
      DORVEX_PROBE_LIBRARY="$<TARGET_FILE:Dorvex>"
      DORVEX_DEMO_PROFILE="${PROJECT_SOURCE_DIR}/probe/demo_profile.txt")
    add_dependencies(probe_bench Dorvex)
  endif()
endif()
