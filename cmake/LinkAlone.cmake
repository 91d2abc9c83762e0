# Every library links alone: for each static library of the tree a small program is linked from
# the whole archive (every object, not only those some program happens to call) and exactly the
# libraries the target declares, directly or through them. A symbol that the library uses and
# none of those define fails the build here, instead of being supplied by link order in a larger
# program. Shared libraries are linked with --no-undefined for the same reason.
#
# `cmake --build <dir> --target link_alone` runs only these links.

function(_dorvex_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _dorvex_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(dorvex_check_links)
  # The fuzz build links the same sources as the others; its targets are the fuzzers alone.
  if(DORVEX_FUZZ)
    return()
  endif()
  _dorvex_targets_below(${PROJECT_SOURCE_DIR} targets)
  add_custom_target(link_alone ALL)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      add_executable(link_alone_${t} ${PROJECT_SOURCE_DIR}/cmake/link_alone.cc)
      target_link_libraries(link_alone_${t} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${t}>")
      set_target_properties(link_alone_${t} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_alone)
      add_dependencies(link_alone link_alone_${t})
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      # clang leaves the sanitizer runtime out of shared objects; its symbols come from the
      # program that loads them.
      if(NOT (DORVEX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
        target_link_options(${t} PRIVATE -Wl,--no-undefined)
      endif()
      add_dependencies(link_alone ${t})
    endif()
  endforeach()
endfunction()
