# The frame the check window and the pending-items window share (ItemWindow): the twelve
# controls both are made of, the shared part of their open, close and resize scripts, the item
# list's gate and selected-item handling, the wiring of the shared events and the drill-down
# page. Both windows build on it; it knows neither.
add_library(quality_frame check_layout.cc drilldown_page.cc frame_design.cc item_window.cc)
target_include_directories(quality_frame PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_frame PUBLIC client_ui quality_common quality_views pb_ui)
