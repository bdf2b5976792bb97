#!/usr/bin/env bash
# scripts/run.sh's start of the local service (scripts/local_service.sh) against the built
# talvo-service: a second start on a data folder in use is refused with a message, leaves the
# running service and its log as they were, and the folder can be used again once it stops.
#   local_service_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source_dir=$1
bin_dir=$2
work=$(mktemp -d /tmp/talvo_local_service_test_XXXXXX)
first_pid=""
cleanup() {
  [ -z "$first_pid" ] || kill -KILL "$first_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$source_dir/scripts/local_service.sh"
data_dir=$work/data

start_local_service "$bin_dir" "$data_dir" || fail "the first start failed"
first_pid=$service_pid
first_addr=$TALVO_SERVICE_ADDR
log_before=$(cat "$data_dir/service.log")
grep -q "^talvo-service listening on $first_addr\$" "$data_dir/service.log" ||
  fail "the log does not name the first service's address: $log_before"

# The second start, as a second scripts/run.sh would make it.
message=$( (start_local_service "$bin_dir" "$data_dir") 2>&1 ) && fail "the second start succeeded: $message"
case $message in
  *"another talvo-service (pid $first_pid) is running on the data folder $data_dir"*) ;;
  *) fail "the service did not say which one runs: $message" ;;
esac
case $message in
  *"talvo-service runs already on $data_dir"*) ;;
  *) fail "no word that one runs already: $message" ;;
esac
kill -0 "$first_pid" 2>/dev/null || fail "the first service ended"
[ "$(cat "$data_dir/service.log")" = "$log_before" ] || fail "the first service's log changed"
[ "$(cat "$data_dir/port")" = "${first_addr##*:}" ] || fail "the port file changed"
leftovers=$(find "$data_dir" -maxdepth 1 -name 'service.log.*')
[ -z "$leftovers" ] || fail "the refused start left $leftovers"

kill -TERM "$first_pid"
wait "$first_pid" || fail "the first service did not stop cleanly"
first_pid=""
start_local_service "$bin_dir" "$data_dir" || fail "the folder was not free after the stop"
first_pid=$service_pid
grep -q "^talvo-service listening on $TALVO_SERVICE_ADDR\$" "$data_dir/service.log" ||
  fail "the new service's log is not service.log"
echo "PASS"
