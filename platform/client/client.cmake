# The community administration client stand-in: its database schema, record views, module menu,
# users and rights, query templates and the demo community generator.
#
# The DDL lives in schema.sql and is compiled in: the generated schema_sql.cc holds it as a raw
# string, regenerated whenever schema.sql changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql DORVEX_SCHEMA_SQL)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/schema_sql.cc.in
  ${CMAKE_CURRENT_BINARY_DIR}/schema_sql.cc @ONLY)

add_library(client_db
  schema.cc ${CMAKE_CURRENT_BINARY_DIR}/schema_sql.cc seed_db.cc record_types.cc views.cc plain_look.cc
  menu.cc access.cc templates.cc community.cc seed.cc)
target_include_directories(client_db PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(client_db PUBLIC pb_dw pb_sql pb_core pb_utf PkgConfig::SQLITE3)
# Where the record views and the test fixtures' views are found without an installation.
target_compile_definitions(client_db PRIVATE
  DORVEX_CLIENT_VIEWS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/views"
  DORVEX_CLIENT_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

dorvex_test(client_db_test
  SOURCES test_community.cc schema_test.cc seed_test.cc menu_test.cc views_test.cc
    plain_look_test.cc
  LIBS client_db)
