#!/usr/bin/env bash
# package_test.sh <build folder> <scratch folder> <seed_database tool> <source folder>
# Builds the Debian package with cpack -G DEB from the build, runs lintian on it (no errors), and checks what a
# Debian user gets: the layout under /usr (the program under lib/, the rest under share/), a stripped and hardened
# program, the dependencies read from its libraries, the manual page, metainfo that appstreamcli accepts, and the
# automatic update check as the build option set it.
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
seed=$(realpath "$3")
source=$(realpath "$4")

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) \
  || fail "cpack: $(tail -20 "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'reservestudy_*.deb' -print -quit)
[ -n "$deb" ] || fail "no package in $work/out: $(tail -20 "$work/cpack.log")"

# lintian: no errors (warnings and notes are listed in the log).
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || fail "lintian: $(grep -E '^E:' "$work/lintian.log" || tail -20 "$work/lintian.log")"

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/reservestudy usr/lib/reservestudy/ReserveStudy usr/share/reservestudy/ReserveStudy.CFG \
         usr/share/reservestudy/ReserveDB.mdb usr/share/reservestudy/ReserveStudy.PDF usr/share/reservestudy/HelpFiles \
         usr/share/man/man1/reservestudy.1.gz usr/share/applications/reservestudy.desktop \
         usr/share/doc/reservestudy/copyright usr/share/doc/reservestudy/changelog.Debian.gz; do
  [ -e "$root/$f" ] || fail "$f is not in the package"
done
# The program folder: the program itself and links to the shared data, which holds no program code.
[ "$(readlink "$root/usr/bin/reservestudy")" = ../lib/reservestudy/ReserveStudy ] || fail "launcher link"
[ "$(readlink "$root/usr/lib/reservestudy/ReserveStudy.CFG")" = ../../share/reservestudy/ReserveStudy.CFG ] \
  || fail "the program folder does not link to the shared data"
others=$(find "$root/usr/lib/reservestudy" -mindepth 1 ! -type l ! -name ReserveStudy -print)
[ -z "$others" ] || fail "files in the program folder besides the program: $others"
elf=$(find "$root/usr/share" -type f -exec sh -c 'head -c4 "$1" | grep -q "ELF" && echo "$1"' _ {} \;)
[ -z "$elf" ] || fail "program code under share/: $elf"

# Stripped and hardened: no symbol table, read-only relocations bound at start, stack protection, checked
# buffer functions.
program=$root/usr/lib/reservestudy/ReserveStudy
# (Read into variables first: grep -q ends a pipe early, which pipefail would take for a failure.)
sections=$(readelf -S "$program"); segments=$(readelf -l "$program"); dynamic=$(readelf -d "$program")
symbols=$(nm -D "$program")
grep -q '\.symtab' <<<"$sections" && fail "the program is not stripped"
grep -q GNU_RELRO <<<"$segments" || fail "no relro"
grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "no bind now"
grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "no stack protection"
# Checked buffer functions appear only where the program calls one with a size unknown at compile time, so the
# compile commands are read for the flag itself. A sanitizer build leaves them out on purpose (they would hide
# its findings) and keeps the rest.
compiles=$(<"$build/compile_commands.json")
if ! grep -q -- '-fsanitize=' <<<"$compiles"; then
  grep -q -- '-D_FORTIFY_SOURCE=2' <<<"$compiles" || fail "not built with _FORTIFY_SOURCE=2"
fi

# Dependencies: the libraries the program links (from dpkg-shlibdeps) and the drivers it loads.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libc6 libqt6core6 libqt6widgets6 libsqlite3-0 libqt6sql6-sqlite fonts-liberation2; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

# The manual page (without a warning from man) and the metainfo.
page=$(zcat "$root/usr/share/man/man1/reservestudy.1.gz")
grep -q "^\.TH RESERVESTUDY 1" <<<"$page" || fail "manual page"
for option in help version; do
  grep -q "^\.B \\\\-\\\\-$option\$" <<<"$page" || fail "the manual page does not tell --$option"
done
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/reservestudy.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns of the manual page: $warnings"
# The downloaded updates are named where the program looks for updates itself: a build with the check shipped
# off (configured here, not built) names none.
updates_named() { grep -q 'downloaded updates' "$1"; }
if grep -qx 'RS_AUTOMATIC_UPDATES:BOOL=OFF' "$build/CMakeCache.txt"; then
  ! updates_named <(zcat "$root/usr/share/man/man1/reservestudy.1.gz") || fail "the manual page names downloaded updates"
else
  updates_named <(zcat "$root/usr/share/man/man1/reservestudy.1.gz") || fail "the manual page does not name the downloaded updates"
  cmake -S "$source" -B "$work/updates-off" -G Ninja -DRS_BUILD_TESTS=OFF -DRS_AUTOMATIC_UPDATES=OFF \
    >"$work/updates-off.log" 2>&1 || fail "configuring with the update check off: $(tail -5 "$work/updates-off.log")"
  ! updates_named "$work/updates-off/package/reservestudy.1" \
    || fail "with the update check off the manual page still names downloaded updates"
fi
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml' -print -quit)
[ -n "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.log")"

# The automatic update check ships as the build option says (the settings row's Opt3, scrambled: ':3' on,
# 'W' off); a build with the option off ships it off.
opt3() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT Opt3 FROM INI").fetchone()[0])' "$1"; }
expected=':3'
grep -qx 'RS_AUTOMATIC_UPDATES:BOOL=OFF' "$build/CMakeCache.txt" && expected='W'
[ "$(opt3 "$root/usr/share/reservestudy/ReserveStudy.CFG")" = "$expected" ] || fail "the shipped update check"
scripts=("$source"/resources/control/*.sql)
"$seed" --output "$work/off.CFG" --define RS_PROVIDER_IDS=2 --define RS_AUTOMATIC_UPDATES=0 "${scripts[@]}" \
  >"$work/seed.log" 2>&1 || fail "seed_database: $(cat "$work/seed.log")"
[ "$(opt3 "$work/off.CFG")" = W ] || fail "the update check off does not ship off"
echo "package $(basename "$deb"): lintian without errors ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"
