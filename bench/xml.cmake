# Parse time of the probe's XML document against pugixml and libxml2 (Debian's libpugixml-dev and
# libxml2-dev, used by this benchmark only).
if(DORVEX_BENCH)
  pkg_check_modules(PUGIXML IMPORTED_TARGET pugixml)
  pkg_check_modules(LIBXML2 IMPORTED_TARGET libxml-2.0)
  if(PUGIXML_FOUND AND LIBXML2_FOUND)
    dorvex_bench(xml_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_bench.cc
      LIBS probe_xml PkgConfig::PUGIXML PkgConfig::LIBXML2)
  endif()
  # Digests of what the class yields for the fuzz corpora and random texts, to compare two builds.
  dorvex_bench(xml_digest SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_digest.cc LIBS probe_xml)
endif()
