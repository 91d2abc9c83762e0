# dorvex remind: the pending-items reminder gf_waitdeal on a client database.
target_sources(dorvex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_remind.cc)
target_link_libraries(dorvex PRIVATE quality_pending pb_utf)
