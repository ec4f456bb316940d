#!/usr/bin/env bash
# Runs a Windows console program under Wine, headless:
#   wine.sh <prefix directory> <program.exe> [arguments...]
# The prefix (Wine's C: drive and registry) is made on first use, under a
# lock so that parallel tests wait for it; later starts take a fraction of a
# second. The program's exit status comes through.
set -euo pipefail
prefix=$1
shift

loader=/usr/lib/wine/wine64   # where Debian's wine64 puts its loader
[ -x "$loader" ] || loader=$(command -v wine64 || command -v wine)

export WINEPREFIX=$prefix
export WINEDEBUG=-all                   # no diagnostics on standard error
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
unset DISPLAY WAYLAND_DISPLAY            # console programs only

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$loader" wineboot --init >/dev/null 2>&1 || true
      # the registry is on disk once the server has ended
      WINESERVER=$(dirname "$loader")/wineserver
      [ -x "$WINESERVER" ] || WINESERVER=wineserver
      "$WINESERVER" -w || true
    fi
  ) 9>"$prefix.lock"
fi
exec "$loader" "$@"
