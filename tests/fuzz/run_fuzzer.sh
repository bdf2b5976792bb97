#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time from its committed seeds and regression inputs;
# what it finds goes into the build folder, and any crash, sanitizer report, leak or timeout
# fails the run (libFuzzer's exit code).
# Usage: run_fuzzer.sh PROGRAM WORK_DIR SECONDS MAX_LEN DICT|- CORPUS_DIR...
set -euo pipefail
program=$1 work=$2 seconds=$3 max_len=$4 dict=$5
shift 5
mkdir -p "$work/corpus" "$work/artifacts"
options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ "$dict" = - ] || options+=(-dict="$dict")
exec "$program" "${options[@]}" "$work/corpus" "$@"
