# Wayland client code generated from protocol XML at build time.
#
#   winhop_wayland_protocol(TARGET <target> XML <file.xml> [PUBLIC])
#       runs wayland-scanner on the file (client-header and private-code) into
#       the build tree and compiles the code into <target>. Its header,
#       <name>-client-protocol.h, is on the target's include path (PRIVATE, or
#       PUBLIC when the target's own headers include it).
#
# WINHOP_WAYLAND_FOUND says whether wayland-client and wayland-scanner are
# here (pkg-config); PkgConfig::WINHOP_WAYLAND links wayland-client.
# WINHOP_WAYLAND_PROTOCOLS_DIR is Debian's wayland-protocols folder (xdg-shell
# and the rest), empty without it. Include this file from the top directory:
# the generated code is C, and C must be enabled where every target that
# compiles it can see it.
#
# Run as a script (cmake -P) it makes a generated header usable from C++; see
# winhop_wayland_fix_header below.

# The C++ keywords that protocols use as argument names (layer-shell's
# get_layer_surface takes a "namespace"). wayland-scanner writes argument
# names into the header's inline functions as they are, which C++ rejects.
set(_winhop_wayland_cxx_keywords namespace class new delete template this operator private
  public protected virtual)

function(winhop_wayland_fix_header in out)
  file(READ "${in}" text)
  foreach(keyword IN LISTS _winhop_wayland_cxx_keywords)
    # Only where an argument name stands: after a type or a comma, before
    # a comma or the closing parenthesis.
    string(REGEX REPLACE "([ *])${keyword}([,)])" "\\1${keyword}_\\2" text "${text}")
  endforeach()
  file(WRITE "${out}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  winhop_wayland_fix_header("${IN}" "${OUT}")
  return()
endif()

set(WINHOP_WAYLAND_PROTOCOLS_DIR "")
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(WINHOP_WAYLAND QUIET IMPORTED_TARGET GLOBAL wayland-client)
  pkg_get_variable(WINHOP_WAYLAND_SCANNER wayland-scanner wayland_scanner)
  pkg_get_variable(_winhop_wayland_protocols_dir wayland-protocols pkgdatadir)
  if(_winhop_wayland_protocols_dir)
    get_filename_component(WINHOP_WAYLAND_PROTOCOLS_DIR "${_winhop_wayland_protocols_dir}" REALPATH)
  endif()
endif()
if(NOT WINHOP_WAYLAND_SCANNER)
  find_program(WINHOP_WAYLAND_SCANNER wayland-scanner)
endif()
if(WINHOP_WAYLAND_FOUND AND WINHOP_WAYLAND_SCANNER)
  # The generated C goes through the same compiler family as the C++: the
  # fuzz build's flags (-fsanitize=fuzzer-no-link) are clang's alone.
  if(NOT CMAKE_C_COMPILER AND NOT DEFINED ENV{CC} AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(REGEX REPLACE "clang\\+\\+([^/]*)$" "clang\\1" _winhop_c_compiler "${CMAKE_CXX_COMPILER}")
    if(EXISTS "${_winhop_c_compiler}")
      set(CMAKE_C_COMPILER "${_winhop_c_compiler}" CACHE FILEPATH "C compiler")
    endif()
  endif()
  enable_language(C)
else()
  set(WINHOP_WAYLAND_FOUND FALSE)
  message(STATUS "winhop: Wayland clients not built (wayland-client or wayland-scanner is missing)")
endif()

set(_winhop_wayland_module "${CMAKE_CURRENT_LIST_FILE}")

function(winhop_wayland_protocol)
  cmake_parse_arguments(PARSE_ARGV 0 arg "PUBLIC" "TARGET;XML" "")
  if(NOT arg_TARGET OR NOT arg_XML)
    message(FATAL_ERROR "winhop_wayland_protocol: TARGET and XML are required")
  endif()
  if(NOT WINHOP_WAYLAND_FOUND)
    message(FATAL_ERROR "winhop_wayland_protocol: wayland-scanner is not here; check WINHOP_WAYLAND_FOUND")
  endif()
  get_filename_component(xml "${arg_XML}" ABSOLUTE)
  get_filename_component(name "${xml}" NAME_WE)
  # One folder per target directory: two directories that both generate a
  # protocol must not write the same file.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(header "${dir}/${name}-client-protocol.h")
  set(code "${dir}/${name}-protocol.c")
  get_property(done DIRECTORY PROPERTY _winhop_wayland_generated)
  if(NOT name IN_LIST done)
    file(MAKE_DIRECTORY "${dir}")
    add_custom_command(
      OUTPUT "${header}"
      COMMAND "${WINHOP_WAYLAND_SCANNER}" client-header "${xml}" "${header}.raw"
      COMMAND "${CMAKE_COMMAND}" -DIN=${header}.raw -DOUT=${header} -P "${_winhop_wayland_module}"
      DEPENDS "${xml}" "${_winhop_wayland_module}"
      COMMENT "wayland-scanner: ${name} client header"
      VERBATIM)
    add_custom_command(
      OUTPUT "${code}"
      COMMAND "${WINHOP_WAYLAND_SCANNER}" private-code "${xml}" "${code}"
      DEPENDS "${xml}"
      COMMENT "wayland-scanner: ${name} code"
      VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY _winhop_wayland_generated "${name}")
  endif()
  set(scope PRIVATE)
  if(arg_PUBLIC)
    set(scope PUBLIC)
  endif()
  target_sources(${arg_TARGET} PRIVATE "${header}" "${code}")
  target_include_directories(${arg_TARGET} ${scope} "${dir}")
  target_link_libraries(${arg_TARGET} ${scope} PkgConfig::WINHOP_WAYLAND)
endfunction()
