#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, creating the prefix on first use.
#   wine-run.sh <program.exe> [arguments...]
# CFT_WINE_PREFIX names the prefix (default: a folder under /tmp per user).
set -euo pipefail

prefix=${CFT_WINE_PREFIX:-${TMPDIR:-/tmp}/cft-wine-$(id -u)}
wine=${CFT_WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" > /dev/null 2>&1; then wine=$(command -v "$candidate"); break; fi
  done
fi
[ -n "$wine" ] || { echo "wine-run: Wine is not installed (package wine64)" >&2; exit 125; }
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# SDL loads XInput1_4.dll for gamepads and frees it at exit while Wine's XInput still runs a thread in it: now and then
# that thread faults at exit and Wine's debugger holds the process. The tests use SDL's other gamepad backends.
export SDL_XINPUT_ENABLED=${SDL_XINPUT_ENABLED:-0}
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mkdir -p "$(dirname "$prefix")"
exec 9> "$prefix.lock"
flock 9
if [ ! -f "$prefix/.cft-ready" ]; then
  rm -rf "$prefix"
  "$wine" wineboot --init > /dev/null 2>&1 || true
  "$wineserver" -w || true
  [ -d "$prefix/drive_c/windows/system32" ] || { echo "wine-run: could not create the prefix $prefix" >&2; exit 125; }
  touch "$prefix/.cft-ready"
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
