# Shared by the test-server scripts (sourced): stop_pid <pidfile> <tenths of a second to wait> ends the server
# whose pid the file holds, waiting for it to go before killing it outright, and removes the file.
stop_pid() {
  local pidfile=$1 tenths=$2 pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 "$tenths"); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
