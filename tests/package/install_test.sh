#!/usr/bin/env bash
# Installs the library into a prefix that the configure step did not know and
# builds a user's C program and the README's C example against it, shared and
# static: with find_package(lumval) and with plain pkg-config (the static link
# against a copy of the prefix that holds only the static library). The
# user's program calls functions as well, which need the C library's log and
# sqrt: a C program links them only if the package names them.
#   install_test.sh <build directory> <C compiler> [<toolchain file> <runner>...]
# A cross build gives its toolchain file and the command that runs its
# programs (the Windows build: tests/windows/wine.sh and its Wine prefix).
set -euo pipefail
build=$1 cc=$2
toolchain=${3:-}
runner=("${@:4}")
source_dir=$(cd "$(dirname "$0")" && pwd)
readme=$source_dir/../../README.md
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"
prefix=$work/elsewhere/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

exe=
case $("$cc" -dumpmachine) in
  *mingw*) exe=.exe ;;
esac

# the first ```c block of the README, verbatim
awk '/^```c$/ {on = 1; next} on && /^```$/ {exit} on {print}' "$readme" >"$work/readme_example.c"
[ -s "$work/readme_example.c" ]

expect() {  # program expected-output
  local got
  got=$("${runner[@]}" "$1" | tr -d '\r')
  if [ "$got" != "$2" ]; then
    echo "$1 printed '$got', expected '$2'" >&2
    exit 1
  fi
}
third="3ffffffffffffffd:5555555555555555:5555555555555555"
third4="$third:5555555555555555:5555555555555555"
consumer="$third
3fffffffffffffff:6a09e667f3bcc908:b2fb1366ea957d3e
4000000000000000:5bf0a8b145769535:5fb8ac404e7a79e3"

# Windows finds a program's DLLs beside it.
beside() {  # directory
  find "$prefix" -name '*.dll' -exec cp {} "$1" \;
}

if [ -n "$toolchain" ]; then
  # a cross build finds packages below its root path only, unless told where
  find_args=(--toolchain "$toolchain" -Dlumval_DIR="$(dirname "$(find "$prefix" -name lumvalConfig.cmake)")")
else
  find_args=(-DCMAKE_PREFIX_PATH="$prefix")
fi
cmake -S "$source_dir/consumer" -B "$work/consumer" "${find_args[@]}" -DCMAKE_C_COMPILER="$cc" \
  -DREADME_EXAMPLE="$work/readme_example.c" >/dev/null
cmake --build "$work/consumer" >/dev/null
beside "$work/consumer"
for kind in shared static; do
  expect "$work/consumer/consumer_$kind$exe" "$consumer"
  expect "$work/consumer/readme_$kind$exe" "$third4"
done

static_prefix=$work/static/prefix
mkdir -p "$(dirname "$static_prefix")"
cp -r "$prefix" "$static_prefix"
find "$static_prefix" \( -name 'liblumval.so*' -o -name '*.dll' -o -name '*.dll.a' \) -delete
pc() {  # prefix pkg-config-arguments...
  PKG_CONFIG_LIBDIR=$(dirname "$(find "$1" -name lumval.pc)") PKG_CONFIG_PATH='' pkg-config "${@:2}" lumval
}
for kind in shared static; do
  out=$work/pc_$kind
  mkdir -p "$out"
  if [ "$kind" = shared ]; then
    flags=("$prefix")
    beside "$out"
  else
    flags=("$static_prefix" --static)
  fi
  rpath=()
  [ -n "$exe" ] || rpath=(-Wl,-rpath,"$(pc "${flags[@]}" --variable=libdir)")
  for src in "$source_dir/consumer/consumer.c" "$work/readme_example.c"; do
    # shellcheck disable=SC2046
    "$cc" "$src" $(pc "${flags[@]}" --cflags --libs) -o "$out/program$exe" "${rpath[@]}"
    if [ "$src" = "$work/readme_example.c" ]; then
      expect "$out/program$exe" "$third4"
    else
      expect "$out/program$exe" "$consumer"
    fi
  done
done
echo "installed package works"
