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
    xvfb xauth xdotool libxtst-dev locales imagemagick poppler-utils desktop-file-utils util-linux
    at-spi2-core python3-pyatspi dbus-daemon
    dpkg-dev fakeroot lintian appstream
    cups cups-client cups-filters printer-driver-cups-pdf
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
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
# The desktop settings the suite's random user runs in: generated once where they are missing.
if [ "$mode" = test ]; then
  wanted=()
  for name in en_US de_DE en_GB; do
    locale -a 2>/dev/null | grep -qix "$name.utf-\?8" || wanted+=("$name")
  done
  if [ ${#wanted[@]} -gt 0 ]; then
    for name in "${wanted[@]}"; do
      grep -qx "$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "$name.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    done
    $SUDO locale-gen >/dev/null
  fi
fi
