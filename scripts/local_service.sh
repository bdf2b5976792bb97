# Sourced by scripts/run.sh (and its test): starts talvo-service in the background.
#
#   start_local_service BIN_DIR DATA_DIR
#
# On success sets service_pid and service_log and exports TALVO_SERVICE_ADDR and
# TALVO_SERVICE_CA for the program. When the service does not start (another one holds the
# data folder, or it failed), prints what it said and returns 1, with nothing left running.
#
# The service writes into a fresh file of its own, which becomes DATA_DIR/service.log only once
# the service holds the data folder and listens: a start that is refused never touches the log
# of the service that runs.

start_local_service() {
  local bin_dir=$1 data_dir=$2
  mkdir -p "$data_dir"
  local new_log port="" status=0
  new_log=$(mktemp "$data_dir/service.log.XXXXXX")
  "$bin_dir/talvo-service" --data-dir "$data_dir" >"$new_log" 2>&1 &
  service_pid=$!
  for _ in $(seq 300); do
    port=$(sed -n 's/^talvo-service listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$new_log")
    [ -n "$port" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      wait "$service_pid" || status=$?
      cat "$new_log" >&2
      rm -f "$new_log"
      if [ "$status" = 3 ]; then
        echo "talvo-service runs already on $data_dir (is another scripts/run.sh running?)" >&2
      else
        echo "talvo-service did not start (exit code $status)" >&2
      fi
      return 1
    fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    echo "talvo-service did not start in time (its output: $new_log)" >&2
    return 1
  fi
  service_log=$data_dir/service.log
  mv -f "$new_log" "$service_log"
  export TALVO_SERVICE_ADDR="127.0.0.1:$port"
  export TALVO_SERVICE_CA="$data_dir/cert.pem"
}
