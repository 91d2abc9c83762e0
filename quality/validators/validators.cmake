# Field validators and the bulk-correction popup menu. The validators stand on the runtime's
# values alone; the menu, which needs the window model, is a target of its own so that the
# validators' users (dorvex validate, the fuzzers, the benchmark) do not pull the window model in.
add_library(quality_validators blank.cc namenorm.cc phone.cc sfzh.cc validator_table.cc)
target_include_directories(quality_validators PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_validators PUBLIC pb_core)

add_library(quality_check_pop m_check_pop.cc)
target_include_directories(quality_check_pop PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quality_check_pop PUBLIC client_ui quality_validators pb_ui)

dorvex_test(quality_validators_test
  SOURCES blank_test.cc namenorm_test.cc phone_test.cc sfzh_test.cc validator_table_test.cc
  LIBS quality_validators pb_utf)
dorvex_test(quality_check_pop_test SOURCES m_check_pop_test.cc LIBS quality_check_pop)

set(_vdir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
dorvex_fuzzer(quality_blank_fuzz SOURCES fuzz/blank_fuzz.cc LIBS quality_validators pb_utf
  CORPUS ${_vdir}/blank_corpus)
dorvex_fuzzer(quality_namenorm_fuzz SOURCES fuzz/namenorm_fuzz.cc LIBS quality_validators pb_utf
  CORPUS ${_vdir}/namenorm_corpus DICT ${_vdir}/names.dict)
dorvex_fuzzer(quality_phone_fuzz SOURCES fuzz/phone_fuzz.cc LIBS quality_validators pb_utf
  CORPUS ${_vdir}/phone_corpus DICT ${_vdir}/sfzh.dict)
dorvex_fuzzer(quality_sfzh_fuzz SOURCES fuzz/sfzh_fuzz.cc LIBS quality_validators pb_utf
  CORPUS ${_vdir}/sfzh_corpus DICT ${_vdir}/sfzh.dict)
