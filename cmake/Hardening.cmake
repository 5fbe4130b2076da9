# Builds for finding memory errors and undefined behaviour, each in a build
# folder of its own:
#   -DSONVARA_SANITIZE=ON  every target with AddressSanitizer and
#                          UndefinedBehaviorSanitizer; the first report ends
#                          the process, so any finding fails its test.
#   -DSONVARA_FUZZ=ON      (clang only) the same checks plus libFuzzer's
#                          coverage; the target `fuzz` builds the fuzzers
#                          under tests/fuzz.
option(SONVARA_SANITIZE "Build everything with AddressSanitizer and UBSan" OFF)
option(SONVARA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(sonvara_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                       -fno-omit-frame-pointer)
if(SONVARA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONVARA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(${sonvara_sanitizers} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
elseif(SONVARA_SANITIZE)
  add_compile_options(${sonvara_sanitizers})
  add_link_options(-fsanitize=address,undefined)
endif()

# ctest reads this before it starts any test, so every test process gets the
# sanitizer settings and the suppressions of libraries that are not ours.
if(SONVARA_SANITIZE OR SONVARA_FUZZ)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/environment.cmake)
endif()
