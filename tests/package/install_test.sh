#!/usr/bin/env bash
# Installs the library into a prefix that the configure step did not know and
# builds a user's program and the README's C example against it: with
# find_package(lumval) (shared and static) and with plain pkg-config.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
readme=$source_dir/../../README.md
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"
prefix=$work/elsewhere/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# the first ```c block of the README, verbatim
awk '/^```c$/ {on = 1; next} on && /^```$/ {exit} on {print}' "$readme" >"$work/readme_example.c"
[ -s "$work/readme_example.c" ]

expect() {  # program expected-output
  local got
  got=$("$1")
  if [ "$got" != "$2" ]; then
    echo "$1 printed '$got', expected '$2'" >&2
    exit 1
  fi
}
third="3ffffffffffffffd:5555555555555555:5555555555555555"
third4="$third:5555555555555555:5555555555555555"

cmake -S "$source_dir/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DREADME_EXAMPLE="$work/readme_example.c" >/dev/null
cmake --build "$work/consumer" >/dev/null
for kind in shared static; do
  expect "$work/consumer/consumer_$kind" "$third"
  expect "$work/consumer/readme_$kind" "$third4"
done

pc=$(find "$prefix" -name lumval.pc | head -n 1)
libdir=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=libdir lumval)
for src in "$source_dir/consumer/consumer.c" "$work/readme_example.c"; do
  # shellcheck disable=SC2046
  cc "$src" $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs lumval) \
    -o "$work/pc_program" -Wl,-rpath,"$libdir"
  if [ "$src" = "$work/readme_example.c" ]; then
    expect "$work/pc_program" "$third4"
  else
    expect "$work/pc_program" "$third"
  fi
done
echo "installed package works"
