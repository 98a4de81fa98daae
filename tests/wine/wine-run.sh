#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, creating the prefix on first use.
#   wine-run.sh <program.exe> [arguments...]
#   wine-run.sh --end-server
# CFT_WINE_PREFIX names the prefix (default: a folder under /tmp per user); CFT_WINE_LINGER the seconds its Wine server
# stays after the last program there ended (default 60; 0 keeps none).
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
# --end-server: ends the prefix's server and Wine's own programs with it, such as those started without the display
# that the next programs draw on (their windows would belong to no display of theirs).
if [ "${1:-}" = "--end-server" ]; then
  "$wineserver" -k > /dev/null 2>&1 || true
  "$wineserver" -w > /dev/null 2>&1 || true
  exit 0
fi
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
# One server for the prefix, started here under the lock and kept between programs: programs started at once on a
# prefix without a server each start one, and the losers of that race could fail with "a wine server seems to be
# running, but I cannot connect to it". wineserver returns 0 once its server holds the prefix and listens, 2 when
# one runs already. Lingering a while after the last program, it bridges the gaps of a test run and still ends.
linger=${CFT_WINE_LINGER:-60}
if [ "$linger" != 0 ]; then
  # Neither the server nor Wine's own programs (services, the desktop), which its first program starts and which live
  # as long as it does, may hold the lock or the caller's output: a test runner waits for that output to close.
  status=0
  "$wineserver" -p"$linger" < /dev/null > /dev/null 2>&1 9>&- || status=$?
  if [ "$status" -eq 0 ]; then
    "$wine" cmd /c exit 0 < /dev/null > /dev/null 2>&1 9>&- \
      || { echo "wine-run: Wine could not start its programs in $prefix" >&2; exit 125; }
  elif [ "$status" -ne 2 ]; then
    echo "wine-run: the Wine server of $prefix did not start (wineserver exit code $status)" >&2
    exit 125
  fi
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
