# --html FILE of dorvex check and dorvex pending, and the check window's page in a real browser:
# headless Chromium takes a screenshot of the page written after the demo's check, kept in
# build/<build>/screenshots for a person to look at.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/html_page.cc)
target_link_libraries(dorvex PRIVATE pb_render)
if(BUILD_TESTING)
  add_test(NAME HtmlCli COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/html_cli_test.sh $<TARGET_FILE:dorvex>)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME CheckPageInBrowser
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/page_browser_test.py
            $<TARGET_FILE:dorvex> ${CMAKE_BINARY_DIR}/screenshots
            ${PROJECT_SOURCE_DIR}/quality/views/testdata/d_checks.html)
  set_tests_properties(CheckPageInBrowser PROPERTIES TIMEOUT 600)
endif()
