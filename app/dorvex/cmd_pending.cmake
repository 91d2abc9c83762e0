# dorvex pending: the pending-items window w_waitdeal and its scan on a client database.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_pending.cc)
target_link_libraries(dorvex PRIVATE quality_pending pb_utf)
