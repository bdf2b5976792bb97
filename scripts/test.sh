#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, ui and e2e); then builds the
# same suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan and runs it
# again there, where any sanitizer report fails it. The two builds run one after the other.
# Extra arguments go to ctest, for example: scripts/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${TALVO_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
TALVO_BUILD_DIR=build-asan TALVO_SANITIZE=ON bash scripts/build.sh
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" "$@"
