#!/usr/bin/env bash
# Installs what is missing, configures and builds incrementally into build/.
#   build.sh run    the program alone (no tests)
#   build.sh test   the program, built with warnings as errors, and every test
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-test}
bash scripts/setup.sh "$mode"
if [ "$mode" = run ]; then
  cached=(RS_BUILD_TESTS:BOOL=OFF)
else
  cached=(RS_BUILD_TESTS:BOOL=ON RS_WERROR:BOOL=ON)
fi
options=()
for value in "${cached[@]}"; do options+=("-D${value}"); done
# RS_CMAKE_ARGS comes last, so that it can override either.
# shellcheck disable=SC2206
options+=(${RS_CMAKE_ARGS:-})
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja "${options[@]}"
else
  # Configured again only when the mode or the arguments change.
  same=1
  for value in "${cached[@]}"; do grep -qx "$value" build/CMakeCache.txt || same=0; done
  if [ $same -eq 0 ] || [ -n "${RS_CMAKE_ARGS:-}" ]; then cmake -S . -B build "${options[@]}" >/dev/null; fi
fi
cmake --build build
