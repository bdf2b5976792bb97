# The sanitizer build (CI's second build folder, build-asan): AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer over everything, every undefined-behaviour report fatal.
#   cmake -B build-asan -DTALVO_SANITIZE=ON
# -O0 keeps the build cheaper than the plain Release one (on 2 cores from a cold cache about
# 6 minutes, against about 10 at -O1), and the suite still runs in under a minute; -g1 gives
# the reports' frames file and line. Tests of this build run with the settings below
# (talvo_add_test), tests that start the program hand them on to it, and every report lands in
# TALVO_SANITIZER_REPORT_DIR, which tests/sanitizer checks.
option(TALVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(TALVO_SANITIZER_TEST_ENV "")
set(TALVO_SANITIZER_REPORT_DIR ${CMAKE_BINARY_DIR}/sanitizer-reports)
if(TALVO_SANITIZE)
  add_compile_options(-O0 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(supp ${CMAKE_SOURCE_DIR}/tests/sanitizer)
  set(report ${TALVO_SANITIZER_REPORT_DIR}/report)
  # detect_stack_use_after_return: callbacks that outlive the frame whose locals they write.
  # verify_asan_link_order=0: end-to-end tests preload a test library into the program, which
  # puts it before the sanitizer's runtime in the library list; it intercepts nothing, so
  # the order does not matter.
  set(TALVO_SANITIZER_TEST_ENV
      "ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1:verify_asan_link_order=0:log_path=${report}"
      "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=${report}")
endif()
