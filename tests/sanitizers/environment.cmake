# Included by ctest in the sanitizer builds: the options hold for every test
# process that ctest starts.
set(suppressions ${CMAKE_CURRENT_LIST_DIR})
set(ENV{ASAN_OPTIONS} "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
set(ENV{LSAN_OPTIONS} "suppressions=${suppressions}/lsan.supp:print_suppressions=0")
# TSAN_OPTIONS from the caller come last and so win: halt_on_error=0 with
# log_path=/tmp/tsan collects every report of a run instead of ending each
# test at its first.
set(ENV{TSAN_OPTIONS} "suppressions=${suppressions}/tsan.supp:print_suppressions=0:halt_on_error=1:second_deadlock_stack=1:$ENV{TSAN_OPTIONS}")
