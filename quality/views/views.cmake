# The data-quality library's own DataWindow objects, compiled in from the *.dwo files here.
file(GLOB _quality_view_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.dwo)
set(_quality_views_cc ${CMAKE_CURRENT_BINARY_DIR}/library_views_data.cc)
add_custom_command(OUTPUT ${_quality_views_cc}
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_SOURCE_DIR} -DOUT=${_quality_views_cc}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/embed/embed_views.cmake
  DEPENDS ${_quality_view_files} ${CMAKE_CURRENT_SOURCE_DIR}/embed/embed_views.cmake
  COMMENT "Embedding the library's DataWindow objects" VERBATIM)

add_library(quality_views library_views.cc ${_quality_views_cc})
target_include_directories(quality_views PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_views PUBLIC pb_dw pb_utf)

# The loader's SELECT is also tried against the client's schema once that library exists.
set(_quality_views_test_libs quality_views quality_common pb_dw pb_sql PkgConfig::SQLITE3)
if(TARGET client_db)
  list(APPEND _quality_views_test_libs client_db)
endif()
dorvex_test(quality_views_test SOURCES library_views_test.cc LIBS ${_quality_views_test_libs})
if(TARGET client_db AND TARGET quality_views_test)
  target_compile_definitions(quality_views_test PRIVATE DORVEX_HAVE_CLIENT_DB=1)
endif()
