#!/usr/bin/env bash
# Installs what is missing, configures once and builds incrementally into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja ${RS_CMAKE_ARGS:-}
elif [ -n "${RS_CMAKE_ARGS:-}" ]; then
  cmake -S . -B build ${RS_CMAKE_ARGS}
fi
cmake --build build
