target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_seed.cc)
target_link_libraries(dorvex PRIVATE client_db)
