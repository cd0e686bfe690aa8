#!/usr/bin/env bash
# Installs the Debian packages that are missing; quiet and quick when they are all present.
#   setup.sh run    what building and running the program needs
#   setup.sh test   that, and what the tests need (their frameworks, the database and print servers, Xvfb, ...)
set -euo pipefail
mode=${1:-test}
PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc
  libsqlite3-dev libssl-dev libx11-dev libmariadb-dev
  fonts-liberation2 fonts-dejavu-core
  xdg-utils
)
if [ "$mode" = test ]; then
  PKGS+=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    tdsodbc
    mariadb-server mariadb-client
    xvfb xauth xdotool libxtst-dev x11-utils x11-xkb-utils imagemagick poppler-utils desktop-file-utils util-linux weston qt6-wayland
    at-spi2-core python3-pyatspi dbus-daemon
    dpkg-dev fakeroot lintian appstream
    cups cups-client cups-filters printer-driver-cups-pdf
    locales
  )
elif [ "$mode" != run ]; then
  echo "usage: $0 run|test" >&2
  exit 2
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
# The tests of typed numbers and dates run the program in these desktop locales.
if [ "$mode" = test ]; then
  TEST_LOCALES=(en_US.UTF-8 en_GB.UTF-8 de_DE.UTF-8 fr_FR.UTF-8)
  wanted=()
  for l in "${TEST_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || wanted+=("$l")
  done
  if [ ${#wanted[@]} -gt 0 ]; then
    for l in "${wanted[@]}"; do
      grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    done
    $SUDO locale-gen >/dev/null
  fi
fi
