#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite:
# the optimised build with every test first; the macOS flavour's library and
# unit tests, built and run on Linux; the Windows build, cross-compiled with
# mingw-w64 and run under Wine, once; then the unit tests again under ASan and
# UBSan, built once with g++ and once with clang. The sources are checked
# against .clang-format first. Every build turns compiler
# warnings into errors. The macOS and Windows runs compare their calls with
# the Linux build's records (build/calls-linux.txt, build/gateway_calls-linux.txt).
# LUMVAL_JOBS sets the parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=${LUMVAL_JOBS:-$(nproc)}
bash tools/format.sh --check

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMVAL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure
reference=$PWD/build/calls-linux.txt

cmake -S . -B build-macos -DCMAKE_BUILD_TYPE=Release -DLUMVAL_WERROR=ON -DLUMVAL_FLAVOUR=macos \
  -DLUMVAL_BUILD_BENCH=OFF -DLUMVAL_BUILD_MEX=OFF -DLUMVAL_BUILD_OCTAVE=OFF -DLUMVAL_BUILD_DEMO=OFF \
  -DLUMVAL_REFERENCE_CALLS="$reference" >/dev/null
cmake --build build-macos -j"$jobs"
ctest --test-dir build-macos -L unit -j"$jobs" --output-on-failure

cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DLUMVAL_WERROR=ON \
  -DLUMVAL_REFERENCE_CALLS="$reference" >/dev/null
cmake --build build-windows -j"$jobs"
ctest --test-dir build-windows -j"$jobs" --output-on-failure

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitized_unit_tests() {  # build directory, C compiler, C++ compiler
  CC=$2 CXX=$3 cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVAL_SANITIZE=ON -DLUMVAL_WERROR=ON \
    -DLUMVAL_BUILD_BENCH=OFF -DLUMVAL_BUILD_MEX=OFF -DLUMVAL_BUILD_OCTAVE=OFF >/dev/null
  cmake --build "$1" -j"$jobs"
  ctest --test-dir "$1" -L unit -j"$jobs" --output-on-failure
}
sanitized_unit_tests build-sanitize gcc g++
sanitized_unit_tests build-clang clang clang++
