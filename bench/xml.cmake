# Parse throughput of the probe's XML document against pugixml (Debian's libpugixml-dev, used by
# this benchmark only).
if(DORVEX_BENCH)
  pkg_check_modules(PUGIXML IMPORTED_TARGET pugixml)
  if(PUGIXML_FOUND)
    dorvex_bench(xml_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_bench.cc
      LIBS probe_xml PkgConfig::PUGIXML)
  endif()
endif()
