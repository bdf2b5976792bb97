#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, ui and e2e). With
# TALVO_TEST_SANITIZE=ON it then builds the same suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan and runs it again there
# (cmake/TalvoSanitizers.cmake); the two builds run one after the other. CI (.ci/run) sets it.
# Extra arguments go to ctest, for example: scripts/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${TALVO_BUILD_DIR:-build}
# Three tests a core: most of the suite's time is waiting (on the service, on peers, on the
# play-out's real time), not computing: on 2 cores the whole suite took 217 s at -j6 (every
# test passed) for 400 s of CPU, where its tests' own times add up to about 750 s at -j2.
ctest --test-dir "$build_dir" --output-on-failure --parallel "$((3 * $(nproc)))" "$@"
[ "${TALVO_TEST_SANITIZE:-OFF}" = ON ] || exit 0

TALVO_BUILD_DIR=build-asan TALVO_SANITIZE=ON bash scripts/build.sh
# Every process of the sanitizer build writes its reports into this folder (tests also run
# checks as "nobody"), so a finding fails the run even where no test looks at the exit.
reports=build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
chmod 1777 "$reports"
status=0
# Two tests a core: the instrumented programs compute two to three times as much as the plain
# ones, so this suite waits less and computes more than the plain one.
ctest --test-dir build-asan --output-on-failure --parallel "$((2 * $(nproc)))" "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "Sanitizer reports above: each is a finding to fix." >&2
  status=1
fi
exit "$status"
