#!/usr/bin/env bash
# Installs what is missing, builds everything and shows the library at work.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
./build/lumval_demo
echo
octave-cli --no-gui --norc --no-history --quiet --path build/octave demo/demo.m
