#!/usr/bin/env bash
# Configures (once) and builds everything into build/. Usage: scripts/build.sh [extra cmake --build args]
# TALVO_BUILD_DIR picks another folder; TALVO_SANITIZE=ON configures it as the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TALVO_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${TALVO_BUILD_TYPE:-Release} \
    -DTALVO_SANITIZE=${TALVO_SANITIZE:-OFF}
fi
cmake --build "$build_dir" --parallel "$(nproc)" "$@"
