#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer in build-fuzz/ and runs one of them for longer than the
# suite's smoke run:  scripts/fuzz.sh jet_sql|criteria|format|conversions [libFuzzer options...]
# Needs the packages clang and libclang-rt-14-dev besides the test build's.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?a fuzz target: jet_sql, criteria, format or conversions}
shift
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRS_BUILD_TESTS=ON -DRS_WERROR=OFF -DRS_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined"
fi
cmake --build build-fuzz --target "fuzz_${target}"
mkdir -p "build-fuzz/fuzz-corpus/${target}"
# The targets are built with the tests, in the build folder's tests/.
exec "build-fuzz/tests/fuzz_${target}" -max_len=512 "$@" "build-fuzz/fuzz-corpus/${target}" "tests/fuzz/corpus/${target}"
