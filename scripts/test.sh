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
# Two tests a core: most of the suite's time is waiting (on the service, on peers, on the
# play-out's real time), not computing. At three a core the end-to-end tests, each a service,
# a program and its peers, kept every core busy and their waits ran past their bounds.
ctest --test-dir "$build_dir" --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
[ "${TALVO_TEST_SANITIZE:-OFF}" = ON ] || exit 0

TALVO_BUILD_DIR=build-asan TALVO_SANITIZE=ON bash scripts/build.sh
# Every process of the sanitizer build writes its reports into this folder (tests also run
# checks as "nobody"), so a finding fails the run even where no test looks at the exit.
reports=build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
chmod 1777 "$reports"
status=0
# One test a core: the instrumented programs compute two to three times as much as the plain
# ones, so this suite waits less and computes more than the plain one; at two a core the load
# stood at six a core and end-to-end waits ran past their bounds.
# TALVO_SANITIZE_LABELS (a label regex, e.g. 'unit|ui|fuzz') keeps this run to those labels.
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" \
  ${TALVO_SANITIZE_LABELS:+-L "$TALVO_SANITIZE_LABELS"} "$@" || status=$?
# A process killed while it checks for leaks on its way out (a test ending what it started)
# leaves one line: its own main thread was gone. That is the kill, not a finding.
for report in "$reports"/report.*; do
  [ -e "$report" ] || continue
  pid=${report##*.}
  cut_short="^==[0-9]*==Unable to get registers from thread $pid\.\$"
  if grep -q "$cut_short" "$report" && ! grep -qv "$cut_short" "$report"; then
    echo "==== $report: process $pid was ended during its leak check"
    rm -f "$report"
  fi
done
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "Sanitizer reports above: each is a finding to fix." >&2
  status=1
fi
exit "$status"
