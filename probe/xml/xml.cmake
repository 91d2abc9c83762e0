# CXmlDoc, the probe's XML document class: encodings and conversions, escaping, the tokenizer and
# element index, navigation and editing with the result log, and text file reading.
add_library(probe_xml STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/element_slots.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/encoding.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/escape.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/name_table.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/open_names.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/parse_node.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/text_file.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/token_cursor.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/xml_doc.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/xml_edit.cc)
target_include_directories(probe_xml PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(probe_xml PUBLIC win32_text)

dorvex_test(probe_xml_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/edit_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/encoding_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/open_names_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/parse_test.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/text_file_test.cc
  LIBS probe_xml)

set(_xml_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
dorvex_fuzzer(xml_parse_fuzz SOURCES ${_xml_fuzz}/parse_fuzz.cc LIBS probe_xml
  CORPUS ${_xml_fuzz}/parse_corpus DICT ${_xml_fuzz}/xml.dict MAX_LEN 262144)
dorvex_fuzzer(xml_file_fuzz SOURCES ${_xml_fuzz}/file_fuzz.cc LIBS probe_xml
  CORPUS ${_xml_fuzz}/file_corpus DICT ${_xml_fuzz}/xml.dict MAX_LEN 262144)
dorvex_fuzzer(xml_edit_fuzz SOURCES ${_xml_fuzz}/edit_fuzz.cc LIBS probe_xml
  CORPUS ${_xml_fuzz}/edit_corpus)
dorvex_fuzzer(xml_convert_fuzz SOURCES ${_xml_fuzz}/convert_fuzz.cc LIBS probe_xml
  CORPUS ${_xml_fuzz}/convert_corpus MAX_LEN 262144)
