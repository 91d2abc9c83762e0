# Every library links alone: for each static library of the tree a small program is linked from
# the whole archive (every object, not only those some program happens to call) and exactly the
# libraries the target declares, directly or through them. A symbol that the library uses and
# none of those define fails the build here, instead of being supplied by link order in a larger
# program. Shared libraries are linked with --no-undefined for the same reason. And no library
# may reach itself through the libraries it declares: a library stands on the ones below it.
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

# The tree's own libraries that `target` declares (imported ones and generator expressions are
# left out: nothing of ours hides behind them).
function(_dorvex_own_deps target out)
  get_target_property(deps ${target} LINK_LIBRARIES)
  set(own)
  foreach(dep IN LISTS deps)
    if(TARGET ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(NOT imported)
        list(APPEND own ${dep})
      endif()
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# Fails the configuration when `target` is among the libraries below `start`; `path` is the
# chain that led here, for the message.
function(_dorvex_reject_cycle start target path)
  _dorvex_own_deps(${target} deps)
  foreach(dep IN LISTS deps)
    if(dep STREQUAL start)
      message(FATAL_ERROR "library ${start} depends on itself: ${path} -> ${dep}")
    endif()
    list(FIND _dorvex_seen ${dep} seen)
    if(seen EQUAL -1)
      list(APPEND _dorvex_seen ${dep})
      set(_dorvex_seen ${_dorvex_seen} PARENT_SCOPE)
      _dorvex_reject_cycle(${start} ${dep} "${path} -> ${dep}")
      set(_dorvex_seen ${_dorvex_seen} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(dorvex_check_links)
  _dorvex_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set(_dorvex_seen)
      _dorvex_reject_cycle(${t} ${t} ${t})
    endif()
  endforeach()

  # The fuzz build links the same sources as the others; its targets are the fuzzers alone.
  if(DORVEX_FUZZ)
    return()
  endif()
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
