# The probe's text services over Linux: code pages and conversions (iconv), multi-byte stepping,
# last error and message texts, file access by Windows path.
add_library(win32_text STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/codepage.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/error.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/file.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/mbcs.cc)
target_include_directories(win32_text PUBLIC ${PROJECT_SOURCE_DIR})

dorvex_test(win32_text_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/codepage_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/text_test.cc
  LIBS win32_text)
