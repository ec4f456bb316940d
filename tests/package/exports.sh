#!/usr/bin/env bash
# The shared library exports the library's names (morvel_...) and nothing
# else: no name of the C++ standard library's inline functions or their
# objects.
#   exports.sh <liblumval.so>
set -euo pipefail
names=$(nm -D --defined-only "$1" | awk '{ print $3 }')
[ -n "$names" ] || { echo "$1 exports nothing"; exit 1; }
others=$(grep -v '^morvel_' <<<"$names" || true)
if [ -n "$others" ]; then
  echo "$1 exports names that are not the library's:"
  echo "$others"
  exit 1
fi
echo "$1: $(grep -c . <<<"$names") names"
