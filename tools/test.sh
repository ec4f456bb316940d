#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite:
# the optimised build first, then the unit tests again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVAL_SANITIZE=ON \
  -DLUMVAL_BUILD_BENCH=OFF -DLUMVAL_BUILD_MEX=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -L unit -j"$jobs" --output-on-failure
