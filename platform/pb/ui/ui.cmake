# The headless window model: objects and events, windows and controls, message boxes, menus,
# tabs, the DataWindow control and the property recorder.
add_library(pb_ui ui_object.cc ui_app.cc ui_recorder.cc ui_msgbox.cc ui_control.cc
  ui_window.cc ui_menu.cc ui_tab.cc ui_dwcontrol.cc ui_user.cc)
target_include_directories(pb_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pb_ui PUBLIC pb_dw pb_core)
dorvex_test(pb_ui_test
  SOURCES ui_object_test.cc ui_window_test.cc ui_msgbox_test.cc ui_tab_test.cc ui_menu_test.cc
  ui_dwcontrol_test.cc ui_user_test.cc
  LIBS pb_ui)
