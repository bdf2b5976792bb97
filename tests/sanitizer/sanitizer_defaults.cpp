// Linked into every program of the sanitizer build (cmake/TalvoSanitizers.cmake), so each
// process of the suite runs with these settings however it is started: by CTest, by a test
// that starts the program or the service with an environment of its own, or by a script.
// Settings in ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still add to them.
//
// Every report goes to a file in the build's report folder, which the test command requires to
// be empty after the suite, so a finding in a process whose exit no test checks still counts.

// detect_stack_use_after_return: callbacks that outlive the frame whose locals they write.
// verify_asan_link_order=0: end-to-end tests preload test libraries into the program, which
// puts them before the sanitizer's runtime in the library list; they intercept nothing, so
// the order does not matter.
// intercept_tls_get_addr=0: with it, clang 14's run-time notes each block of dynamic TLS (the
// thread_locals of a library loaded with dlopen) for the leak check, and a block that malloc
// placed 16 bytes into a page it takes for glibc 2.19's, reading its bounds from the allocator's
// chunk header in front of it: the check at exit then scanned from near zero and died ("Tracer
// caught signal 11", the program's exit code 1). Without it the check still sees those blocks,
// through the thread's TLS pointers, which it scans with the thread control block
// (tests/sanitizer/sanitizer_settings_test.cpp).
extern "C" const char* __asan_default_options() {
  return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:"
         "detect_leaks=1:verify_asan_link_order=0:intercept_tls_get_addr=0:"
         "log_path=" TALVO_SANITIZER_REPORT_PATH;
}

extern "C" const char* __lsan_default_options() {
  return "suppressions=" TALVO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:log_path=" TALVO_SANITIZER_REPORT_PATH;
}
