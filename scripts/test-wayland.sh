#!/usr/bin/env bash
# A Wayland compositor for one test: weston's headless back end (rendering in memory, so that its screenshooter
# works), in a runtime folder of its own, so that the suite can run beside other compositors on one machine.
# Run a command on a compositor of its own (it ends with the command), as a Qt program on Wayland:
#   test-wayland.sh [-s "width x height"] command [arguments...]
# Or, sourced, start_test_compositor <runtime folder> [width height] starts one for the user who owns the
# folder and sets TEST_WAYLAND_DISPLAY and TEST_WAYLAND_PID; the caller stops it. Clients need
# XDG_RUNTIME_DIR=<runtime folder> and WAYLAND_DISPLAY=$TEST_WAYLAND_DISPLAY.

start_test_compositor() {
  local runtime=$1 width=${2:-1280} height=${3:-1024}
  local socket=wayland-test owner as_owner=() waited=0
  owner=$(stat -c %u "$runtime")
  chmod 0700 "$runtime"
  # The compositor runs as the folder's owner: its socket is then that user's to use.
  [ "$(id -u)" -eq "$owner" ] || as_owner=(setpriv --reuid="$owner" --regid="$(stat -c %g "$runtime")" --clear-groups --)
  env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" "${as_owner[@]}" \
    weston --backend=headless-backend.so --use-pixman --debug --socket="$socket" --width="$width" \
           --height="$height" --idle-time=0 --log="$runtime/weston.log" >/dev/null 2>&1 &
  TEST_WAYLAND_PID=$!
  # The socket is there once it accepts clients; the compositor's desktop shell starts beside it.
  while kill -0 "$TEST_WAYLAND_PID" 2>/dev/null && [ ! -S "$runtime/$socket" ] && [ $waited -lt 600 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  if [ -S "$runtime/$socket" ] && kill -0 "$TEST_WAYLAND_PID" 2>/dev/null; then
    TEST_WAYLAND_DISPLAY=$socket
    return 0
  fi
  kill "$TEST_WAYLAND_PID" 2>/dev/null || true
  echo "the compositor did not start: $(tail -5 "$runtime/weston.log" 2>/dev/null)" >&2
  return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  width=1280 height=1024
  if [ "${1:-}" = "-s" ]; then
    read -r width _ height <<<"$2"
    shift 2
  fi
  [ $# -gt 0 ] || { echo "usage: $0 [-s \"width x height\"] command [arguments...]" >&2; exit 2; }
  runtime=$(mktemp -d)
  TEST_WAYLAND_PID=""
  trap '[ -z "$TEST_WAYLAND_PID" ] || kill "$TEST_WAYLAND_PID" 2>/dev/null; rm -rf "$runtime"' EXIT
  start_test_compositor "$runtime" "$width" "$height"
  status=0
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$TEST_WAYLAND_DISPLAY" QT_QPA_PLATFORM=wayland "$@" \
    || status=$?
  exit $status
fi
