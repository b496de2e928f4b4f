# Instrumented builds, each in a build folder of its own:
#   WINHOP_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on
#     everything; any report ends the process (scripts/test's build-asan).
#   WINHOP_FUZZ: the same plus libFuzzer's coverage, with clang; adds the fuzz
#     targets (fuzz/, scripts/fuzz's build-fuzz).
option(WINHOP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(WINHOP_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(winhop_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
if(WINHOP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WINHOP_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  add_compile_options(${winhop_sanitizer_flags} -fsanitize=fuzzer-no-link)
  add_link_options(${winhop_sanitizer_flags})
elseif(WINHOP_SANITIZE)
  add_compile_options(${winhop_sanitizer_flags})
  add_link_options(${winhop_sanitizer_flags})
endif()
