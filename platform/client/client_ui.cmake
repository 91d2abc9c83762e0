# The client's window objects that the library's windows live in: globals, the main frame with
# its toolbar, module menu and window registry, the tab control, the record pages and the
# picture button, the pictures of the installation and the record sheets the module menu opens.
# Sources in ui/.
add_library(client_ui ui/corrections.cc ui/globals.cc ui/pictures.cc ui/uo_button.cc ui/uo_tab.cc ui/uo_tabpg.cc ui/w_main.cc ui/w_records.cc)
target_include_directories(client_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(client_ui PUBLIC client_schema client_services pb_render pb_ui pb_dw pb_sql pb_core)
# The corrections' test reads the client's record views over the schema the demo generator
# writes.
dorvex_test(client_ui_test SOURCES ui/client_ui_test.cc ui/corrections_test.cc LIBS client_ui client_db)
# The toolbar as drawn and clicked (the renderer draws the frame).
dorvex_test(client_toolbar_test SOURCES ui/toolbar_test.cc LIBS client_ui pb_render)
