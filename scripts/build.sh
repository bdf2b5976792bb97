#!/usr/bin/env bash
# Configures (once) and builds everything into build/. Usage: scripts/build.sh [extra cmake --build args]
# TALVO_BUILD_DIR picks another folder; TALVO_SANITIZE=ON configures it as the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TALVO_BUILD_DIR:-build}
# The sanitizer build compiles with clang (cmake/TalvoSanitizers.cmake says why);
# TALVO_SANITIZE_CXX=g++ TALVO_SANITIZE_CC=gcc picks GCC's sanitizers instead.
compilers=()
if [ "${TALVO_SANITIZE:-OFF}" = ON ]; then
  compilers=(-DCMAKE_C_COMPILER="${TALVO_SANITIZE_CC:-clang}"
             -DCMAKE_CXX_COMPILER="${TALVO_SANITIZE_CXX:-clang++}")
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${TALVO_BUILD_TYPE:-Release} \
    -DTALVO_SANITIZE=${TALVO_SANITIZE:-OFF} "${compilers[@]}"
fi
cmake --build "$build_dir" --parallel "$(nproc)" "$@"
