#!/usr/bin/env bash
# Lays out the C and C++ sources by .clang-format; with --check, lists the
# files that differ from it and fails instead. The generated tables are
# written by their generators and left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
generated='^(conversion/const_tables\.cpp|functions/taylor_tables\.cpp|fortran/fortran_func\.cpp|kernels/products/toom_steps\.h)$'
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' | grep -Ev "$generated")
if [[ "${1:-}" == --check ]]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "not laid out by .clang-format: $f"; status=1; fi
  done
  exit $status
fi
clang-format --style=file -i "${files[@]}"
