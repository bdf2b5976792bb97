#!/usr/bin/env bash
# Pictures of the room window: each template, the loading cover, seats with users, locks, mute
# masks, speaking marks and every kind of message row, taken from the real program on a virtual
# X server of its own against a local service of its own (see scripts/room_screenshots.py).
#
#   bash scripts/room_screenshots.sh [OUT_DIR [ROOM...]]
#
# OUT_DIR defaults to build/room-shots; ROOM is plain, dispatch, blind, radio, gifts, members, admin, orders, emoji,
# audio, social (the lobby's rooms page, follow tree, fans, search and a homepage), chat (the conversation window, one and
# three conversations) or create (the create, edit and password windows)
# (all by default). TALVO_SHOTS_KEEP=1 keeps the service's and the program's folders (their logs). Needs a build (scripts/build.sh) with the test driver and room_peer, Xvfb and
# ImageMagick's import; the gifts section also takes the gift player with xcompmgr when it is installed
# (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TALVO_BUILD_DIR:-build}
bin=$(realpath "$build_dir/bin")
out=$(realpath -m "${1:-$build_dir/room-shots}")
shift || true
for f in talvo talvo-service room_peer im_peer libtalvo_test_driver.so; do
  [ -e "$bin/$f" ] || { echo "$bin/$f is missing: build first (scripts/build.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
service_pid=""
cleanup() {
  [ -z "$service_pid" ] || { kill -TERM "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; } || true
  [ -z "$xvfb_pid" ] || { kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  if [ -n "${TALVO_SHOTS_KEEP:-}" ]; then echo "kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The X server picks a free display number and writes it to the pipe once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  grep -q '^[0-9]' "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }

source scripts/local_service.sh
start_local_service "$bin" "$work/service" || exit 1

mkdir -p "$out"
python3 scripts/room_screenshots.py --bin "$bin" --out "$out" --display "$display" \
  --data-dir "$work/service" ${TALVO_SHOTS_KEEP:+--keep-work} "$@"
