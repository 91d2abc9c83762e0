# The live session and the local user-interface server of dorvex ui. The page's files in
# ui_page/ are compiled in: the generated ui_page_files.cc holds them as raw strings.
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/ui_page)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${page_dir}/index.html ${page_dir}/page.js ${page_dir}/page.css)
file(READ ${page_dir}/index.html DORVEX_PAGE_HTML)
file(READ ${page_dir}/page.js DORVEX_PAGE_JS)
file(READ ${page_dir}/page.css DORVEX_PAGE_CSS)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/ui_page_files.cc.in
  ${CMAKE_CURRENT_BINARY_DIR}/ui_page_files.cc @ONLY)

add_library(pb_live ui_fragments.cc ui_live.cc http_request.cc ui_server.cc
  ${CMAKE_CURRENT_BINARY_DIR}/ui_page_files.cc)
target_include_directories(pb_live PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_live PUBLIC pb_render nlohmann_json::nlohmann_json Threads::Threads)
dorvex_test(pb_live_test
  SOURCES ui_live_test.cc ui_live_frame_test.cc http_request_test.cc ui_server_test.cc LIBS pb_live PkgConfig::HTTPLIB)
dorvex_fuzzer(pb_ui_request_fuzz SOURCES fuzz/ui_request_fuzz.cc LIBS pb_live
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ui_request_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ui_request.dict)
dorvex_fuzzer(pb_http_request_fuzz SOURCES fuzz/http_request_fuzz.cc LIBS pb_live
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/http_request_corpus
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ui_request.dict)
