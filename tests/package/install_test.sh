#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds a user's program
# against it twice: with find_package(lumval) and with pkg-config.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$build/package-test
rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
expected="3ffffffffffffffd:5555555555555555:5555555555555555"

cmake -S "$source_dir/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
[ "$("$work/consumer/consumer")" = "$expected" ]
[ "$("$work/consumer/consumer_static")" = "$expected" ]

pc_path=$(dirname "$(find "$work/prefix" -name lumval.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH=$pc_path pkg-config --define-prefix --cflags --libs lumval)
# shellcheck disable=SC2086
cc "$source_dir/consumer/consumer.c" $flags -o "$work/consumer_pc" -Wl,-rpath,"$work/prefix/lib"
[ "$("$work/consumer_pc")" = "$expected" ]
echo "installed package works"
