# The frame the check window and the pending-items window share: their design helpers, the
# layout of the shared controls, the wiring of the shared events, the item list's selected-item
# handling and the drill-down page. Both windows build on it; it knows neither.
add_library(quality_frame check_layout.cc drilldown_page.cc frame_design.cc item_frame.cc)
target_include_directories(quality_frame PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_frame PUBLIC client_ui quality_common quality_views pb_ui)
