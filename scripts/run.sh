#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (against the local service when
# it is built). Without a display the program runs in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bin=${TALVO_BUILD_DIR:-build}/bin
cd "$bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a ./talvo "$@"
fi
exec ./talvo "$@"
