#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the
# demonstrations need. Idempotent: packages already present are left alone and
# nothing is printed for them.
set -euo pipefail

packages=(
  build-essential g++ cmake make pkg-config
  clang libclang-rt-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libmpfr-dev libgmp-dev
  gfortran
  octave liboctave-dev
  g++-mingw-w64-x86-64 gfortran-mingw-w64-x86-64 googletest wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
