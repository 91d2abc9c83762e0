# The community administration client stand-in's database and record views (client_schema),
# and the demo community generator (client_db) that writes a client database.
#
# The DDL lives in schema.sql and is compiled in: the generated schema_sql.cc holds it as a raw
# string, regenerated whenever schema.sql changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/schema.sql DORVEX_SCHEMA_SQL)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/schema_sql.cc.in
  ${CMAKE_CURRENT_BINARY_DIR}/schema_sql.cc @ONLY)

# What the client knows of its database: the schema and the test that a database is a client
# database, the record types and their record views with the plain look.
add_library(client_schema
  schema.cc ${CMAKE_CURRENT_BINARY_DIR}/schema_sql.cc record_types.cc views.cc plain_look.cc)
target_include_directories(client_schema PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(client_schema PUBLIC pb_dw pb_sql pb_core pb_utf PRIVATE pb_files)

# The demo community generator: the schema written, the module menu, users and rights, query
# templates and the community's records, through its own writer over either database.
add_library(client_db seed_db.cc menu.cc access.cc templates.cc community.cc seed.cc)
target_include_directories(client_db PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(client_db PUBLIC client_schema pb_sql pb_core pb_utf)

# The record views are found as an installation holds them, under share/dorvex/views; the build
# tree holds a link there to the source tree's views, so that an edited view needs no rebuild.
# The test fixtures' views are only ever read from the source tree.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/dorvex)
file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/views ${CMAKE_BINARY_DIR}/share/dorvex/views
     SYMBOLIC)
install(DIRECTORY views/ DESTINATION share/dorvex/views
        FILES_MATCHING PATTERN "*.dwo")
target_compile_definitions(client_schema PRIVATE
  DORVEX_CLIENT_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

dorvex_test(client_db_test
  SOURCES test_community.cc schema_test.cc seed_test.cc menu_test.cc views_test.cc
    plain_look_test.cc
  LIBS client_db PkgConfig::SQLITE3)
