# The client's text services that the data-quality library calls (gf_replaceall).
add_library(client_services replaceall.cc)
target_include_directories(client_services PUBLIC ${PROJECT_SOURCE_DIR})
dorvex_test(client_services_test SOURCES replaceall_test.cc LIBS client_services)
