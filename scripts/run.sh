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
# it through TALVO_SERVICE_ADDR and TALVO_SERVICE_CA. Its state stays in the data folder, where
# only one service may run: a second scripts/run.sh says so and ends.
if [ -x "$bin/talvo-service" ]; then
  source scripts/local_service.sh
  data_dir=$(realpath -m "${TALVO_SERVICE_DATA:-$build_dir/service-data}")
  service_pid=""
  trap '[ -z "$service_pid" ] || { kill -TERM "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; } || true' EXIT
  start_local_service "$bin" "$data_dir" || exit 1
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
