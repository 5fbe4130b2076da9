# Builds for finding memory errors, undefined behaviour and data races, each
# in a build folder of its own:
#   -DSONVARA_SANITIZE=address  every target with AddressSanitizer and
#                               UndefinedBehaviorSanitizer (ON means the same,
#                               as it did when this was a switch)
#   -DSONVARA_SANITIZE=thread   every target with ThreadSanitizer, which
#                               cannot share a process with AddressSanitizer
#   -DSONVARA_FUZZ=ON           (clang only) the address checks plus
#                               libFuzzer's coverage; the target `fuzz` builds
#                               the fuzzers under tests/fuzz.
# In every one of them the first report fails the test it comes from.
set(SONVARA_SANITIZE OFF CACHE STRING "Sanitizers for every target: OFF, address (ASan and UBSan) or thread (TSan)")
set_property(CACHE SONVARA_SANITIZE PROPERTY STRINGS OFF address thread)
option(SONVARA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

string(TOUPPER "${SONVARA_SANITIZE}" sonvara_sanitize)
set(sonvara_yes ON YES TRUE Y 1)
set(sonvara_no OFF NO FALSE N 0 "")
if(sonvara_sanitize STREQUAL "ADDRESS" OR sonvara_sanitize IN_LIST sonvara_yes)
  set(sonvara_sanitizer address)
elseif(sonvara_sanitize STREQUAL "THREAD")
  set(sonvara_sanitizer thread)
elseif(sonvara_sanitize IN_LIST sonvara_no)
  set(sonvara_sanitizer "")
else()
  message(FATAL_ERROR "SONVARA_SANITIZE is OFF, address or thread, not '${SONVARA_SANITIZE}'")
endif()

set(sonvara_address_checks -fsanitize=address,undefined -fno-sanitize-recover=all
                           -fno-omit-frame-pointer)
if(SONVARA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONVARA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(sonvara_sanitizer STREQUAL "thread")
    message(FATAL_ERROR "SONVARA_FUZZ runs with the address checks, not with SONVARA_SANITIZE=thread")
  endif()
  add_compile_options(${sonvara_address_checks} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
elseif(sonvara_sanitizer STREQUAL "address")
  add_compile_options(${sonvara_address_checks})
  add_link_options(-fsanitize=address,undefined)
elseif(sonvara_sanitizer STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# ctest reads this before it starts any test, so every test process gets the
# sanitizer settings and the suppressions of libraries that are not ours.
if(sonvara_sanitizer OR SONVARA_FUZZ)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/environment.cmake)
endif()
