#!/usr/bin/env bash
# Start-up benchmark of the program, run by hand:
#   tests/bench/startup_bench.sh [program folder, default build/bin] [runs, default 10]
# Each run starts `talvo` in a fresh home and data folder and measures
#   - the time from the process start to the login window shown (the window probe of the
#     end-to-end tests, preloaded into it, reports each window once it has shown),
#   - the peak memory of the idle program (its VmHWM a few seconds after the window showed,
#     and the maximum resident set that /usr/bin/time reports once it has ended).
# The program is then ended with SIGTERM, which takes the orderly shut-down. The same is
# measured first for startup_baseline, a bare Qt window, and startup_form_baseline, a plain Qt
# form drawing the login window's texts and pictures, and the ratios are printed.
# TALVO_BENCH_REMEMBERED=1 starts the program as a returning user: its data folder holds a
# remembered login (written by remembered_login before each run), which fills the window.
# Headless by default (QT_QPA_PLATFORM=offscreen); set TALVO_BENCH_XVFB=1 to run the starts
# as real X11 windows on one virtual X server, started before the first run so that its own
# start-up is not counted.
set -euo pipefail

if [ "${TALVO_BENCH_XVFB:-0}" = 1 ]; then
  exec env TALVO_BENCH_XVFB=inside xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

bin_dir=$(realpath "${1:-build/bin}")
runs=${2:-10}
idle_seconds=${TALVO_BENCH_IDLE_SECONDS:-3}
programs=(talvo startup_baseline startup_form_baseline)
[ "${TALVO_BENCH_REMEMBERED:-0}" = 1 ] && programs+=(remembered_login)
for program in "${programs[@]}"; do
  [ -x "$bin_dir/$program" ] || { echo "no program at $bin_dir/$program" >&2; exit 1; }
done
probe=$bin_dir/libtalvo_window_probe.so
[ -f "$probe" ] || { echo "no window probe at $probe" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 1; }

work=$(mktemp -d /tmp/talvo_startup_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ "${TALVO_BENCH_XVFB:-0}" = inside ]; then
  export QT_QPA_PLATFORM=xcb
else
  export QT_QPA_PLATFORM=offscreen
fi

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
minimum() { printf '%s\n' "$@" | sort -n | head -n1; }
maximum() { printf '%s\n' "$@" | sort -n | tail -n1; }

# Runs one program $runs times; leaves its medians in startup_median and hwm_median.
measure() {
  local name=$1 program=$2
  local startup_ms=() hwm_kb=() maxrss_kb=()
  for run in $(seq "$runs"); do
    local dir="$work/$name$run"
    mkdir -p "$dir/home" "$dir/data" "$dir/run"
    chmod 700 "$dir/run"
    if [ "$name" = talvo ] && [ "${TALVO_BENCH_REMEMBERED:-0}" = 1 ]; then
      HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" "$bin_dir/remembered_login"
    fi
    local start_ns ready_ns launcher pid
    start_ns=$(date +%s%N)
    HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
      TALVO_PROBE_SHOWN_FILE="$dir/shown" /usr/bin/time -v env LD_PRELOAD="$probe" "$program" \
      >"$dir/out.txt" 2>"$dir/time.txt" &
    launcher=$!
    # Poll the probe's file (a benchmark script, not a test: a 1 ms poll costs nothing here).
    for _ in $(seq 20000); do
      [ -s "$dir/shown" ] && break
      kill -0 "$launcher" 2>/dev/null || break
      sleep 0.001
    done
    ready_ns=$(date +%s%N)
    if [ ! -s "$dir/shown" ]; then
      echo "$name run $run: no window was shown" >&2
      cat "$dir/out.txt" >&2
      exit 1
    fi
    pid=$(head -n1 "$dir/shown" | cut -f1)
    startup_ms+=($(( (ready_ns - start_ns) / 1000000 )))
    sleep "$idle_seconds"
    hwm_kb+=($(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"))
    kill -TERM "$pid"
    wait "$launcher" || true
    maxrss_kb+=($(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt"))
    if [ "$name" = talvo ] && ! grep -q "app exit" "$dir/out.txt"; then
      echo "run $run: no orderly exit" >&2
    fi
  done
  local how=offscreen
  if [ "${TALVO_BENCH_XVFB:-0}" = inside ]; then how="X11 on Xvfb"; fi
  if [ "$name" = talvo ] && [ "${TALVO_BENCH_REMEMBERED:-0}" = 1 ]; then how+=", a remembered login"; fi
  echo "$name, $runs runs ($how):"
  echo "  start to window shown (ms): median $(median "${startup_ms[@]}"), min $(minimum "${startup_ms[@]}"), max $(maximum "${startup_ms[@]}")"
  echo "  idle peak memory VmHWM after ${idle_seconds}s (KiB): median $(median "${hwm_kb[@]}"), max $(maximum "${hwm_kb[@]}")"
  echo "  maximum resident set over the whole run (KiB, /usr/bin/time): median $(median "${maxrss_kb[@]}"), max $(maximum "${maxrss_kb[@]}")"
  startup_median=$(median "${startup_ms[@]}")
  hwm_median=$(median "${hwm_kb[@]}")
}

measure baseline "$bin_dir/startup_baseline"
base_startup=$startup_median base_hwm=$hwm_median
measure form_baseline "$bin_dir/startup_form_baseline"
form_startup=$startup_median form_hwm=$hwm_median
measure talvo "$bin_dir/talvo"
awk -v a="$startup_median" -v b="$base_startup" -v c="$hwm_median" -v d="$base_hwm" \
  'BEGIN {printf "talvo / bare Qt window: start-up %.2f, idle peak memory %.2f\n", a / b, c / d}'
awk -v a="$startup_median" -v b="$form_startup" -v c="$hwm_median" -v d="$form_hwm" \
  'BEGIN {printf "talvo / plain Qt form of the login: start-up %.2f, idle peak memory %.2f (%+.1f MiB)\n", a / b, c / d, (c - d) / 1024}'
