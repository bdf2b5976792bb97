#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (against the local service when
# it is built). Without a display the program runs in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${TALVO_BUILD_DIR:-build}
bin=$build_dir/bin

# The local service runs in the background for as long as the program does; the program finds
# it through TALVO_SERVICE_ADDR and TALVO_SERVICE_CA. Its state stays in the data folder.
if [ -x "$bin/talvo-service" ]; then
  data_dir=$(realpath -m "${TALVO_SERVICE_DATA:-$build_dir/service-data}")
  mkdir -p "$data_dir"
  service_log="$data_dir/service.log"
  "$bin/talvo-service" --data-dir "$data_dir" >"$service_log" 2>&1 &
  service_pid=$!
  trap 'kill -TERM "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
  port=""
  for _ in $(seq 300); do
    port=$(sed -n 's/^talvo-service listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$service_log")
    [ -n "$port" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      cat "$service_log" >&2
      echo "talvo-service did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "talvo-service did not start in time (log: $service_log)" >&2
    exit 1
  fi
  export TALVO_SERVICE_ADDR="127.0.0.1:$port"
  export TALVO_SERVICE_CA="$data_dir/cert.pem"
  echo "talvo-service on $TALVO_SERVICE_ADDR; SMS codes in $service_log (demo accounts and code: service/README.md)"
fi

cd "$bin"

# True while a talvo started from this folder runs: after a restart or a crash the program
# starts a fresh copy of itself and exits, and the display and the service must stay for it.
talvo_alive() {
  local exe=$PWD/talvo proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$exe" ] && return 0
  done
  return 1
}
run_talvo() {
  local status=0
  ./talvo "$@" || status=$?
  while talvo_alive; do sleep 1; done
  return "$status"
}

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # xvfb-run is a POSIX shell script, which drops exported functions: pass them as text.
  xvfb-run -a bash -c "$(declare -f talvo_alive run_talvo); run_talvo \"\$@\"" run_talvo "$@" || status=$?
else
  run_talvo "$@" || status=$?
fi
exit "$status"
