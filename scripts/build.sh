#!/usr/bin/env bash
# Configures (once) and builds everything into build/. Usage: scripts/build.sh [extra cmake --build args]
# TALVO_BUILD_DIR picks another folder; TALVO_SANITIZE=ON configures it as the sanitizer build;
# TALVO_CCACHE=OFF configures it to compile without ccache; TALVO_BENCHMARKS=OFF without the
# benchmarks of tests/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TALVO_BUILD_DIR:-build}
# Both builds compile with clang: at -O0, where the test code (most of the build) compiles,
# clang takes about half GCC 12's time (cmake/TalvoBuildSpeed.cmake). TALVO_CXX=g++ TALVO_CC=gcc
# picks GCC for the plain build, TALVO_SANITIZE_CXX=g++ TALVO_SANITIZE_CC=gcc for the sanitizer
# build (GCC's sanitizers).
if [ "${TALVO_SANITIZE:-OFF}" = ON ]; then
  compilers=(-DCMAKE_C_COMPILER="${TALVO_SANITIZE_CC:-clang}"
             -DCMAKE_CXX_COMPILER="${TALVO_SANITIZE_CXX:-clang++}")
else
  compilers=(-DCMAKE_C_COMPILER="${TALVO_CC:-clang}" -DCMAKE_CXX_COMPILER="${TALVO_CXX:-clang++}")
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${TALVO_BUILD_TYPE:-Release} \
    -DTALVO_SANITIZE=${TALVO_SANITIZE:-OFF} -DTALVO_CCACHE=${TALVO_CCACHE:-ON} \
    -DTALVO_BENCHMARKS=${TALVO_BENCHMARKS:-ON} "${compilers[@]}"
fi
cmake --build "$build_dir" --parallel "$(nproc)" "$@"
