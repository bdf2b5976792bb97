# What keeps the build from a cold cache short (CI builds it twice on 2 cores, plain and with
# sanitizers, in a fixed time). Every folder gets it without asking for it.

# The compiler: scripts/build.sh configures both builds with clang. Test code at -O0 (most of
# the build) compiles 1.6 to 2.2 times faster with clang 14 than with GCC 12, and the -O2
# libraries about 10 % faster (CPU time per file, the heaviest of each kind).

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
  if(Python3_Interpreter_FOUND AND TALVO_SOURCE_CHECKS)
    add_test(NAME unity_names
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_unity_names.py
              ${CMAKE_BINARY_DIR})
    set_tests_properties(unity_names PROPERTIES LABELS unit TIMEOUT 120)
  endif()
endif()

# ccache, with the settings under which it caches files that use a precompiled header. On a
# machine whose cache is empty (CI's fresh one) it only costs: hashing each file's headers, the
# precompiled ones included, running the preprocessor once more and storing the result took
# about a sixth of the sanitizer build's CPU time on 2 cores; -DTALVO_CCACHE=OFF builds without.
option(TALVO_CCACHE "Compile through ccache where installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND TALVO_CCACHE)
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
# optimisation. Those that use GoogleTest share a precompiled header of it and the standard
# library, made by talvo_test_pch with the same flags; those that also see QtWidgets share
# talvo_test_qt_pch, the same with the Qt headers they use most (a sixth off their compile time
# with clang). Both carry pch/standard_instances.h, standard templates that clang instantiates
# once in the header instead of in every file.
# -fPIC throughout, as Qt asks of the code that uses it: a header precompiled as position-
# independent executable code is refused by a file compiled as -fPIC, and the other way round.
# In the sanitizer build the test code goes without the line tables (-g1) the rest keeps: they
# took 15 to 25 % of its compile time; a report's frames in test code still name the function.
# It also goes without UndefinedBehaviorSanitizer's checks, which took a quarter of its compile
# time (about a minute of CI's 2 cores). AddressSanitizer still watches it, and the files of the
# program, the service and the libraries keep every check (an inline function that a test file
# compiles too may be linked from the test's unchecked copy).
set(TALVO_TEST_COMPILE_OPTIONS -fPIC)
if(NOT TALVO_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  list(APPEND TALVO_TEST_COMPILE_OPTIONS -O0)
endif()
if(TALVO_SANITIZE)
  list(APPEND TALVO_TEST_COMPILE_OPTIONS -g0 -fno-sanitize=undefined)
endif()
set(talvo_test_pch_headers
  <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <regex> <set> <sstream> <string>
  <thread> <vector> ${CMAKE_CURRENT_LIST_DIR}/pch/standard_instances.h)
function(talvo_add_test_pch name)
  add_executable(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch/test_pch.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads ${ARGN})
  target_compile_options(${name} PRIVATE ${TALVO_TEST_COMPILE_OPTIONS})
endfunction()
talvo_add_test_pch(talvo_test_pch)
target_precompile_headers(talvo_test_pch PRIVATE ${talvo_test_pch_headers})
talvo_add_test_pch(talvo_test_qt_pch Qt6::Widgets)
target_precompile_headers(talvo_test_qt_pch PRIVATE ${talvo_test_pch_headers}
  <QApplication> <QColor> <QCoreApplication> <QEvent> <QFont> <QFontMetrics> <QImage>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QKeyEvent> <QMouseEvent> <QPainter> <QPixmap>
  <QPointer> <QScreen> <QString> <QTimer> <QWidget> <QWindow>)

# Whether `target` compiles against QtWidgets: the libraries it links, and those they pass on.
function(talvo_sees_qt_widgets target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET "${lib}" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(talvo_tune_test_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${TALVO_TEST_COMPILE_OPTIONS})
    # A target that brings a precompiled header of its own keeps it.
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if("${libs}" MATCHES "GTest::gtest" AND NOT own_pch AND NOT reused_pch)
      talvo_sees_qt_widgets(${target} qt)
      if(qt)
        target_precompile_headers(${target} REUSE_FROM talvo_test_qt_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM talvo_test_pch)
      endif()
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
