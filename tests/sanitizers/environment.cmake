# Included by ctest in the sanitizer builds: the options hold for every test
# process that ctest starts.
set(suppressions ${CMAKE_CURRENT_LIST_DIR})
set(ENV{ASAN_OPTIONS} "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
set(ENV{LSAN_OPTIONS} "suppressions=${suppressions}/lsan.supp:print_suppressions=0")
