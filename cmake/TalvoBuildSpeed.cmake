# What keeps the build from a cold cache short (CI builds it twice on 2 cores, plain and with
# sanitizers, in a fixed time). Every folder gets it without asking for it.

# Unity build: each target's files are compiled in batches, so the headers they share (Qt,
# GoogleTest, Boost, the standard library) are read and their inline code compiled once per
# batch instead of once per file. Within a target, names at file scope (anonymous namespaces,
# statics) must therefore differ from file to file: two files that each define a helper Foo()
# fail to compile when they share a batch, or, when the two have different parameters, compile
# into overloads and a call in one file may silently take the other file's Foo. Which files
# share a batch changes whenever a file is added, so the test "unity_names" (label unit,
# scripts/check_unity_names.py) checks every target as a whole and names any such pair: rename
# one, or define the shared helper once in a header. A file that truly cannot share a batch
# (it defines macros for its own use, say) sets the source property SKIP_UNITY_BUILD_INCLUSION.
# -DTALVO_UNITY_BUILD=OFF builds file by file, which also shows a file that lacks an include
# it got from an earlier file of its batch.
option(TALVO_UNITY_BUILD "Compile each target's files in batches" ON)
set(CMAKE_UNITY_BUILD ${TALVO_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(TALVO_UNITY_BUILD)
  # GCC spares a file's own classes this warning about members of anonymous-namespace types;
  # in a batch every file is an included one, so it would warn about each such class.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME unity_names
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_unity_names.py
              ${CMAKE_BINARY_DIR})
    set_tests_properties(unity_names PROPERTIES LABELS unit TIMEOUT 120)
  endif()
endif()

# ccache, with the settings under which it caches files that use a precompiled header.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# LLVM's linker where installed: it links the test programs in half the time of GNU ld.
find_program(TALVO_LLD ld.lld)
if(TALVO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Test code: the test programs and their support (every target below tests/ but the
# benchmarks) compile at -O0 in an optimised build. -O1 halved their compile time against the
# build's -O2; -O0 takes 30 % off again, and the libraries they test keep the build's own
# optimisation. They share one precompiled header of GoogleTest and the standard library, made
# by talvo_test_pch with the same flags.
# -fPIC throughout, as Qt asks of the code that uses it: a header precompiled as position-
# independent executable code is refused by a file compiled as -fPIC, and the other way round.
set(TALVO_TEST_COMPILE_OPTIONS -fPIC)
if(NOT TALVO_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  list(APPEND TALVO_TEST_COMPILE_OPTIONS -O0)
endif()
add_executable(talvo_test_pch ${CMAKE_CURRENT_LIST_DIR}/pch/test_pch.cpp)
set_target_properties(talvo_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
target_link_libraries(talvo_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
target_compile_options(talvo_test_pch PRIVATE ${TALVO_TEST_COMPILE_OPTIONS})
target_precompile_headers(talvo_test_pch PRIVATE
  <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <regex> <set> <sstream> <string>
  <thread> <vector>)

function(talvo_tune_test_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${TALVO_TEST_COMPILE_OPTIONS})
    # A test program that brings a precompiled header of its own keeps it.
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(type STREQUAL "EXECUTABLE" AND "${libs}" MATCHES "GTest::gtest" AND NOT own_pch
       AND NOT reused_pch)
      target_precompile_headers(${target} REUSE_FROM talvo_test_pch)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    if(NOT child MATCHES "/tests/bench$")
      talvo_tune_test_targets(${child})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL talvo_tune_test_targets ${CMAKE_SOURCE_DIR}/tests)
