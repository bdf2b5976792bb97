# The sanitizer build (CI's second build folder, build-asan): AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer over everything, every undefined-behaviour report fatal.
#   cmake -B build-asan -DTALVO_SANITIZE=ON
# scripts/build.sh configures it with clang: at -O0 with the sanitizers clang compiles our
# files 2.5 to 3.5 times faster than GCC 12 (CI builds the two folders on 2 cores in a fixed
# time), and its sanitizers are the reference ones.
# -O0 keeps the build cheaper than at -O1 (6 minutes against 10 from a cold cache on 2 cores,
# measured before the unity build); -g1 gives the reports' frames file and line, outside the
# test code. What else keeps it short is in cmake/TalvoBuildSpeed.cmake. Every program gets the
# run-time settings of tests/sanitizer/sanitizer_defaults.cpp, and every report lands in the
# folder TALVO_SANITIZER_REPORT_DIR, which scripts/test.sh requires to be empty after the suite.
option(TALVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The link option of our shared libraries that requires every symbol resolved. Clang links the
# sanitizers' run-time into the program alone, where a library's calls into it resolve when the
# program loads the library, so there the option is left out.
set(TALVO_SHARED_NO_UNDEFINED -Wl,--no-undefined)
# What CTest's time limits (talvo_add_test) are multiplied by: the instrumented programs compute
# two to three times as much: at two tests a core on a loaded machine the lobby's end-to-end
# binary took 557 s of its 600.
set(TALVO_TEST_TIMEOUT_FACTOR 1)
# The checks of the sources themselves (unity names, layers, generated pictures and tables) run
# no code of the build: the plain build runs them, the sanitizer build leaves them out.
set(TALVO_SOURCE_CHECKS ON)
if(NOT TALVO_SANITIZE)
  return()
endif()
set(TALVO_TEST_TIMEOUT_FACTOR 3)
set(TALVO_SOURCE_CHECKS OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TALVO_SHARED_NO_UNDEFINED "")
endif()

add_compile_options(-O0 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

set(TALVO_SANITIZER_REPORT_DIR ${CMAKE_BINARY_DIR}/sanitizer-reports)
add_library(talvo_sanitizer_defaults OBJECT ${CMAKE_SOURCE_DIR}/tests/sanitizer/sanitizer_defaults.cpp)
target_compile_definitions(talvo_sanitizer_defaults PRIVATE
  TALVO_SANITIZER_REPORT_PATH="${TALVO_SANITIZER_REPORT_DIR}/report"
  TALVO_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp")

# Once every folder has been read: each program of the build links the settings.
function(talvo_link_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE talvo_sanitizer_defaults)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    talvo_link_sanitizer_defaults(${child})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL talvo_link_sanitizer_defaults ${CMAKE_SOURCE_DIR})
