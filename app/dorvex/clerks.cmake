# Eight clerks at once on one database, as processes of the dorvex command.
if(BUILD_TESTING)
  add_test(NAME ClerksSqlite
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clerks_test.sh $<TARGET_FILE:dorvex> sqlite)
  set_tests_properties(ClerksSqlite PROPERTIES TIMEOUT 600)
endif()
