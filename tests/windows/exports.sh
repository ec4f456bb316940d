#!/usr/bin/env bash
# The export and import tables of the Windows build:
#   exports.sh <objdump> <lumval.dll> <lumval.h> <gateway directory> <gateway>...
# lumval.dll exports only names of the library (morvel_...), among them every
# routine of the public header; each <gateway>.mexw64 exports mexFunction
# alone, imports the MATLAB API functions with 64-bit sizes by their _730
# names, and imports nothing but lumval.dll (every gateway but the random
# one), libmx.dll, libmex.dll and the system's C runtime and kernel.
set -euo pipefail
objdump=$1 dll=$2 header=$3 mexdir=$4
shift 4

exports() {  # the names in the export table
  "$objdump" -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^[[:space:]]*\[/ { print $NF; next } t { t = 0 }'
}
imports() {  # "dll name" per imported name
  "$objdump" -p "$1" | awk '/DLL Name:/ { dll = $3; next } /^[[:space:]]*$/ { next } dll && /^\t[0-9a-f]+\t/ { print dll, $NF }'
}

status=0
fail() { echo "$*"; status=1; }

exported=$(exports "$dll" | sort)
[ -n "$exported" ] || fail "lumval.dll exports nothing"
others=$(grep -v '^morvel_' <<<"$exported" || true)
[ -z "$others" ] || fail "lumval.dll exports names that are not the library's:" $'\n'"$others"
native=$(grep -E '^LUMVAL_API ' "$header" | sed -E 's/^[^(]*[ *](morvel_[a-z0-9_]+)\(.*/\1/' | sort -u)
missing=$(comm -23 <(cat <<<"$native") <(cat <<<"$exported"))
[ -z "$missing" ] || fail "lumval.dll does not export:" $'\n'"$missing"
echo "lumval.dll: $(grep -c . <<<"$exported") names, $(grep -c . <<<"$native") native routines"

for gw in "$@"; do
  plugin=$mexdir/$gw.mexw64
  [ "$(exports "$plugin")" = mexFunction ] || fail "$gw exports: $(exports "$plugin" | tr '\n' ' ')"
  # every gateway but the random one imports from lumval.dll
  uses_library=$(imports "$plugin" | grep -c '^lumval\.dll ' || true)
  if [ "$gw" = morvel_mex_rand ]; then
    [ "$uses_library" = 0 ] || fail "$gw imports from lumval.dll"
  else
    [ "$uses_library" != 0 ] || fail "$gw imports nothing from lumval.dll"
  fi
  while read -r from name; do
    case $from:$name in
      lumval.dll:morvel_*) ;;
      libmx.dll:mxGetString_730|libmx.dll:mxCreateNumericArray_730) ;;
      libmx.dll:mxGetString|libmx.dll:mxCreateNumericArray) fail "$gw imports $name, not its _730 form" ;;
      libmx.dll:mx*|libmex.dll:mex*) ;;
      msvcrt.dll:*|KERNEL32.dll:*|kernel32.dll:*) ;;
      *) fail "$gw imports $name from $from" ;;
    esac
  done < <(imports "$plugin")
done
[ "$status" = 0 ] && echo "$# gateways export mexFunction alone and import as expected"
exit "$status"
