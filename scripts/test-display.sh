#!/usr/bin/env bash
# A virtual X display for one test, numbered from the range the suite is given, so that the suite can run beside
# other X servers on one machine:
#   RS_TEST_DISPLAYS=first-last   the display numbers it may take (default 99-199, where xvfb-run -a looks)
# Run a command on a display of its own (the server ends with it):
#   test-display.sh [-s "server arguments"] command [arguments...]
# Or, sourced, start_test_display <folder> [server arguments...] starts one and sets TEST_DISPLAY (":N") and
# TEST_DISPLAY_PID; the caller stops it.

# Sets first and last from RS_TEST_DISPLAYS.
test_display_range() {
  local range=${RS_TEST_DISPLAYS:-99-199}
  first=${range%-*}
  last=${range#*-}
  if ! [[ $first =~ ^[0-9]+$ && $last =~ ^[0-9]+$ ]] || [ "$first" -gt "$last" ]; then
    echo "RS_TEST_DISPLAYS must be first-last, as 99-199: '$range'" >&2
    return 2
  fi
}

start_test_display() {
  local folder=$1
  shift
  local first last n pid ready
  test_display_range || return
  for ((n = first; n <= last; n++)); do
    # A number another server holds is passed over; two tests racing for one number both ask the server, and
    # the one that loses sees its server end and takes the next.
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    ready=$folder/display-$n
    : >"$ready"
    Xvfb ":$n" -nolisten tcp "$@" -displayfd 9 9>"$ready" >"$folder/xvfb-$n.log" 2>&1 &
    pid=$!
    # The server writes its number once it accepts clients; it ends at once when the number is taken.
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ ! -s "$ready" ] && [ $waited -lt 600 ]; do
      sleep 0.05
      waited=$((waited + 1))
    done
    if [ -s "$ready" ] && kill -0 "$pid" 2>/dev/null; then
      TEST_DISPLAY=":$n"
      TEST_DISPLAY_PID=$pid
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "no free X display in $first-$last" >&2
  return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  server_args=(-screen 0 1280x1024x24)
  if [ "${1:-}" = "-s" ]; then
    read -r -a server_args <<<"$2"
    shift 2
  fi
  [ $# -gt 0 ] || { echo "usage: $0 [-s \"server arguments\"] command [arguments...]" >&2; exit 2; }
  folder=$(mktemp -d)
  # Only clients that hold this run's cookie may use the display, as with xvfb-run.
  export XAUTHORITY=$folder/Xauthority
  cookie=$(mcookie)
  TEST_DISPLAY_PID=""
  trap '[ -z "$TEST_DISPLAY_PID" ] || kill "$TEST_DISPLAY_PID" 2>/dev/null; rm -rf "$folder"' EXIT
  test_display_range
  # The cookie is written for every number of the range the server may take before it starts.
  for ((n = first; n <= last; n++)); do echo "add :$n . $cookie"; done | xauth -q -f "$XAUTHORITY" source - 2>/dev/null
  start_test_display "$folder" -auth "$XAUTHORITY" "${server_args[@]}"
  status=0
  DISPLAY=$TEST_DISPLAY "$@" || status=$?
  exit $status
fi
