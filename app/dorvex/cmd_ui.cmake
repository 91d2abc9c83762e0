# dorvex ui: the client's main frame served to a browser on 127.0.0.1.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_ui.cc)
target_link_libraries(dorvex PRIVATE pb_live quality_checkrun quality_check_pop quality_pending client_db pb_utf)
if(BUILD_TESTING)
  add_test(NAME UiCli COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ui_cli_test.sh $<TARGET_FILE:dorvex>)
endif()
