# dorvex ui: the client's main frame served to a browser on 127.0.0.1.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_ui.cc)
target_link_libraries(dorvex PRIVATE pb_live quality_library quality_pending pb_utf)
if(BUILD_TESTING)
  add_test(NAME UiCli COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ui_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
# A clerk's session in headless Chromium, driven through Selenium. Debian's python3-selenium is
# the system interpreter's, which need not be the first python3 on PATH.
find_program(DORVEX_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(BUILD_TESTING AND DORVEX_SYSTEM_PYTHON3)
  add_test(NAME UiSessionInBrowser
    COMMAND ${DORVEX_SYSTEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/ui_session_browser_test.py
            $<TARGET_FILE:dorvex> ${CMAKE_BINARY_DIR}/ui-session)
  set_tests_properties(UiSessionInBrowser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
