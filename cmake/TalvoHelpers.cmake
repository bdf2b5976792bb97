# Adds every direct child folder of the current source folder that has a CMakeLists.txt,
# so a new area of the code joins the build without editing its parent.
function(talvo_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The program and the libraries it ships: linked by GNU ld with their relative relocations
# packed (DT_RELR, with the glibc version dependency it needs; LLD 14 cannot make that), so a
# start applies a few hundred words instead of thousands of 24-byte entries: about 250 KiB
# less resident for libnim.so and 300 KiB for the program. The test programs keep LLD's
# faster link.
# A binary with a start-up order (cmake/startup_order/<target>.ld, written by
# scripts/record_startup_order.py) has the functions that run until the login window idles
# gathered at the start of its code: the program's own libraries are compiled with a section
# per function (platform/ and src/), and without the order the pages a start faults in, with
# the 64 to 128 KiB the kernel maps around each fault, held mostly code that had not run (2 MiB
# of the program's 2.7 MiB of code was resident at the idle login window).
# scripts/record_startup_order.py links without them (-DTALVO_STARTUP_ORDER=OFF) while it
# records: Valgrind names only the functions of a binary's .text section.
#   talvo_shipped_link(talvo)
option(TALVO_STARTUP_ORDER "Link the shipped binaries with their start-up orders" ON)
function(talvo_shipped_link target)
  target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  set(order ${CMAKE_SOURCE_DIR}/cmake/startup_order/${target}.ld)
  if(TALVO_STARTUP_ORDER AND EXISTS ${order})
    target_link_options(${target} PRIVATE -Wl,-T,${order})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

# The folders of the shipped code (platform/, src/) compile each function into a section of its
# own, which the start-up orders of talvo_shipped_link place.
macro(talvo_shipped_code_options)
  add_compile_options(-ffunction-sections)
endmacro()

# A library of the program's own code, with the libraries it uses. Its headers are included
# by their path below src/.
#   talvo_program_library(talvo_app SOURCES a.cpp b.cpp LIBS nbase ...)
function(talvo_program_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# A GoogleTest binary registered with CTest under one label: unit, ui or e2e.
#   talvo_add_test(base_unittests LABEL unit SOURCES x_test.cpp LIBS nbase)
# ui tests run Qt offscreen; every test runs from the program folder so resources resolve.
# Binaries that run long are listed in tests/long_tests.cmake (talvo_long_test).
function(talvo_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "talvo_add_test(${name}) needs a LABEL (unit, ui or e2e)")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(TALVO_TEST_TIMEOUT_FACTOR)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TALVO_TEST_TIMEOUT_FACTOR}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT "${ARG_LIBS}" MATCHES "GTest::gtest_main|talvo_test_main")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TALVO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(env "TALVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "TALVO_VECTORS_DIR=${CMAKE_SOURCE_DIR}/tests/data/vectors")
  if(ARG_LABEL STREQUAL "ui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_property(GLOBAL APPEND PROPERTY TALVO_ADDED_TESTS ${name})
  get_property(cost GLOBAL PROPERTY TALVO_TEST_COST_${name})
  get_property(shards GLOBAL PROPERTY TALVO_TEST_SHARDS_${name})
  if(NOT cost)
    set(cost 0)
  endif()
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${TALVO_BIN_DIR})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
      COST ${cost} ENVIRONMENT "${env}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  math(EXPR shard_cost "${cost} / ${shards}")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${name}_${number}of${shards})
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${TALVO_BIN_DIR})
    set_tests_properties(${test} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
      COST ${shard_cost}
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# A test binary that runs long (tests/long_tests.cmake), so the suite does not end waiting on it
# (on 2 cores, the last 40 s of each suite were one such binary alone):
#   COST <seconds>  about what it takes in the sanitizer build on 2 cores. CTest starts the
#                   costliest tests first, but on a machine with no timings of its own yet (CI's
#                   fresh clone) it knows only this.
#   SHARDS <n>      for binaries that mostly wait (on real-time timers, peers, play-out): CTest
#                   runs them as n tests "<name>_<i>of<n>", each a share of their test cases
#                   (GoogleTest's sharding), side by side.
# Listed before the tests are added; talvo_add_test reads it.
function(talvo_long_test name)
  cmake_parse_arguments(ARG "" "COST;SHARDS" "" ${ARGN})
  set_property(GLOBAL PROPERTY TALVO_TEST_COST_${name} ${ARG_COST})
  set_property(GLOBAL PROPERTY TALVO_TEST_SHARDS_${name} ${ARG_SHARDS})
  set_property(GLOBAL APPEND PROPERTY TALVO_LONG_TESTS ${name})
endfunction()

# Once every test is added: a listed name that no test has is a typo or a renamed test.
function(talvo_check_long_tests)
  get_property(listed GLOBAL PROPERTY TALVO_LONG_TESTS)
  get_property(added GLOBAL PROPERTY TALVO_ADDED_TESTS)
  foreach(name ${listed})
    if(NOT name IN_LIST added)
      message(FATAL_ERROR "tests/long_tests.cmake lists ${name}, which no talvo_add_test adds")
    endif()
  endforeach()
endfunction()

# Code that several test binaries share (a test server or client, a window fixture with its
# main()), compiled once: an object library the tests name in their LIBS.
#   talvo_add_test_support(talvo_tls_test_server SOURCES local_tls_server.cpp LIBS OpenSSL::SSL)
function(talvo_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TALVO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# A Google Benchmark program under tests/bench, run by hand (not registered with CTest). The
# sanitizer build has none: instrumented timings mean nothing.
function(talvo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark OR TALVO_SANITIZE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endfunction()
