#!/usr/bin/env bash
# install_test.sh <build folder> <scratch folder> <driver library>
# Installs the build into a prefix of its own, checks the layout and the desktop entry, makes the prefix
# read-only (owned by root and run by the unprivileged user nobody when run as root), then starts the installed
# program under Xvfb as that user: it adds and saves a Reserve Summary, ends, starts again and finds it. Run as
# root, it then starts the program as root as well: the prefix must come out unchanged.
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
driver=$(realpath "$3")

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -d "$work" ]; then chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; fi
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/reservestudy lib/reservestudy/ReserveStudy lib/reservestudy/ReserveStudy.CFG \
         lib/reservestudy/ReserveStudy.ini lib/reservestudy/ReserveDB.mdb lib/reservestudy/License.txt \
         share/applications/reservestudy.desktop share/icons/hicolor/scalable/apps/reservestudy.svg \
         share/doc/reservestudy/License.txt share/doc/reservestudy/README.md; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# Nothing the build folder's own runs leave behind is installed.
leftovers=$(find "$prefix/lib/reservestudy" \( -name '*.log' -o -name '*.lock' -o -name Updates -o -name '.*' \) -print)
[ -z "$leftovers" ] || fail "installed run-time files: $leftovers"
[ "$(readlink "$prefix/bin/reservestudy")" = ../lib/reservestudy/ReserveStudy ] || fail "launcher link"
entry=$prefix/share/applications/reservestudy.desktop
desktop-file-validate "$entry" || fail "desktop entry"
grep -qx 'Exec=reservestudy' "$entry" || fail "desktop entry Exec"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the desktop entry names no window class"

# The user's side: a home of their own; the prefix read-only and, as root, owned by root and run by nobody.
home=$work/home
mkdir -p "$home"
cp "$driver" "$work/driver.so"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R root:root "$prefix"
  chown -R 65534:65534 "$home"
  chmod 0755 "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
chmod -R a-w "$prefix"
chmod 0644 "$work/driver.so"
# Every entry of the prefix (kind, name, link target) and every file's contents.
prefix_state() { (cd "$prefix" && find . -printf '%y %m %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
sums_before=$(prefix_state)

# A virtual display of its own, from the suite's range; any local user (the program runs as nobody) may use it.
# shellcheck source=../../scripts/test-display.sh
source "$(dirname "$0")/../../scripts/test-display.sh"
start_test_display "$work" -ac -screen 0 1280x1024x24 || fail "no virtual display"
xvfb=$TEST_DISPLAY_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
display=$TEST_DISPLAY

# The driver is preloaded into the program alone, not into setpriv and timeout. A sanitizer build's runtime must
# come before it, and its options (leak suppressions among them) pass through the emptied environment.
preload=$work/driver.so
asan_runtime=$(ldd "$prefix/lib/reservestudy/ReserveStudy" | awk '$1 ~ /^libasan\.so/ {print $3}')
[ -z "$asan_runtime" ] || preload="$asan_runtime:$preload"
sanitizer_env=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!name:-}" ] || sanitizer_env+=("$name=${!name}")
done

run_program() {  # run_program <steps> <log name> [program file, by default the launcher]
  env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
      RS_DRIVER_STEPS="$1" "${sanitizer_env[@]}" \
      "${as_user[@]}" timeout 120 env LD_PRELOAD="$preload" "${3:-$prefix/bin/reservestudy}" >"$work/$2.out" 2>&1 \
    || fail "the installed program did not end by itself ($2; exit $?): $(tail -5 "$work/$2.out")"
}

# Without any display: --help and --version answer with a line each and end well, before any window.
for option in --help --version; do
  out=$(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "${as_user[@]}" "$prefix/bin/reservestudy" $option 2>&1) \
    || fail "reservestudy $option without a display ended with status $?: $out"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "reservestudy $option printed more than a line: $out"
done
grep -q '^Usage: reservestudy ' <<<"$(env -i PATH=/usr/bin:/bin "$prefix/bin/reservestudy" --help)" || fail "--help"
grep -Eq '^Reserve Study [0-9]+\.[0-9]{2}\.[0-9]{4}$' <<<"$(env -i PATH=/usr/bin:/bin "$prefix/bin/reservestudy" --version)" \
  || fail "--version"

data=$home/.local/share/ReserveStudy
[ ! -e "$data" ] || fail "--help or --version made the user's data folder"
summary="answer:no matching records=OK|menu:mnuNew|type:txtFYEndingDate=12/31/2031|type:txtInflationRate=3.00%|type:txtInflationDues=3.00%"
summary+="|type:txtInterestRate=1.00%|type:txtTaxRate=20.00%|type:txtReserveBalance=10000|type:txtUnits=40"
summary+="|type:txtAnnualProvision=5000|menu:mnuSave|answer:does not exist=OK|wait:2000|shot:$home/first.png|menu:mnuExit"
# Started by the launcher, as the desktop entry starts it: its windows carry the class the entry names, so that
# the desktop matches them to the entry, its launcher and its icon.
run_program "$summary" first &
first_run=$!
window=$(DISPLAY="$display" timeout 60 xdotool search --sync --name '^Reserve Study' | head -1) || true
classes=$( [ -z "$window" ] || xprop -display "$display" -id "$window" WM_CLASS 2>&1) || true
wait $first_run || exit 1
[ -n "$window" ] || fail "no window of the program appeared"
[ "$classes" = "WM_CLASS(STRING) = \"reservestudy\", \"$wm_class\"" ] \
  || fail "the window's class is not the desktop entry's ($wm_class): $classes"
[ -f "$data/ReserveStudy.CFG" ] || fail "no copy of the control database in $data"
[ -f "$data/ReserveDB.mdb" ] || fail "no copy of the data database in $data"
[ -f "$data/ReserveStudy.log" ] || fail "no log in $data"
grep -q "^Files: '$data/'" "$data/ReserveStudy.log" || fail "the log does not name the folder in use"

rows() {
  python3 - "$data/ReserveDB.mdb" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute("SELECT COUNT(*) FROM ReserveParameters WHERE FYEndingDate LIKE '2031-12-31%'").fetchone()[0])
PY
}
[ "$(rows)" = 1 ] || fail "the saved Reserve Summary is not in the user's database: $(tail -20 "$data/ReserveStudy.log")"

# After a restart the program shows the saved year, started by its own file this time: the same user's files
# and settings folder however it is started.
run_program "expect:txtFYEndingDate=12/31/2031|shot:$home/second.png|menu:mnuExit" second \
            "$prefix/lib/reservestudy/ReserveStudy"
[ "$(rows)" = 1 ] || fail "the Reserve Summary is gone after the restart"
configs=$(cd "$home/.config" 2>/dev/null && ls -d -- * 2>/dev/null | tr '\n' ' ')
[ -z "$configs" ] || [ "$configs" = "ReserveStudy " ] || fail "settings folders other than ReserveStudy: $configs"

# On a Wayland compositor the windows' application id is the desktop entry's name.
runtime=$work/wayland
mkdir -p "$runtime"
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$runtime"
source "$(dirname "$0")/../../scripts/test-wayland.sh"
start_test_compositor "$runtime" || fail "no Wayland compositor"
compositor=$TEST_WAYLAND_PID
trap 'kill $xvfb $compositor 2>/dev/null || true' EXIT
env -i HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$TEST_WAYLAND_DISPLAY" \
    QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client LANG=C.UTF-8 RS_DRIVER_STEPS="expect:txtFYEndingDate=12/31/2031|menu:mnuExit" \
    "${sanitizer_env[@]}" "${as_user[@]}" timeout 120 env LD_PRELOAD="$preload" "$prefix/bin/reservestudy" \
    >"$work/wayland.out" 2>&1 || fail "the installed program did not end by itself on Wayland: $(grep -v '^\[' "$work/wayland.out" | tail -5)"
kill "$compositor" 2>/dev/null || true
app_ids=$(grep -o 'set_app_id("[^"]*")' "$work/wayland.out" | sort -u)
[ "$app_ids" = "set_app_id(\"$(basename "$entry" .desktop)\")" ] \
  || fail "the windows' application id is not the desktop entry's name: ${app_ids:-none}"

# Root, who could write the installed folder, runs the program too: it still keeps its files in its own home.
if [ "$(id -u)" -eq 0 ]; then
  as_user=()
  run_program "expect:txtFYEndingDate=12/31/2031|menu:mnuExit" as-root
  [ "$(rows)" = 1 ] || fail "root's run did not open the user's copy of the database"
fi

sums_after=$(prefix_state)
[ "$sums_before" = "$sums_after" ] || fail "the installed files changed: $(diff <(echo "$sums_before") <(echo "$sums_after") | head -20)"
echo "installed program ran from a read-only prefix; its files are in $data"
