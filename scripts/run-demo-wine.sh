#!/usr/bin/env bash
# The Windows program on the same demo, under Wine: builds "CFT Recomp Setup.exe" and the stand-ins, prepares
# build/demo-windows/CFT Recomp with the generated game files, puts cft-fake-build.exe in a Wine prefix of the demo's
# own (build/demo-wineprefix) as System32\WindowsPowerShell\v1.0\powershell.exe, and opens the program. The build it
# runs is simulated; the real build script comes with the port.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fetch-deps.sh
cmake --preset linux > /dev/null
cmake --build --preset linux --target cft-make-demo
cmake --preset windows > /dev/null
cmake --build --preset windows --target cft_recomp_setup cft-fake-build cft-stand-in-game

demo=build/demo-windows
setup="$demo/CFT Recomp"
prefix="$PWD/build/demo-wineprefix"
rm -rf "$demo"
mkdir -p "$setup"
build/linux/tools/game-files/cft-make-demo "$setup"
cp "build/windows/CFT Recomp Setup.exe" "$setup/"

export CFT_WINE_PREFIX="$prefix"
tests/wine/wine-run.sh wineboot --init > /dev/null 2>&1 || true # creates the prefix on first use
powershell="$prefix/drive_c/windows/system32/WindowsPowerShell/v1.0"
mkdir -p "$powershell"
cp build/windows/tools/fake-build/cft-fake-build.exe "$powershell/powershell.exe"

# Paths as the Windows program sees them: Wine's drive Z: is the root of this machine.
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
export CFT_FAKE_SCENARIO="$(windows_path "$PWD/$setup/demo-scenario.txt")"
# The simulated build leaves a stand-in game where the real one goes, so that Play has something to start.
export CFT_FAKE_GAME="$(windows_path "$PWD/build/windows/tools/stand-in-game/cft-stand-in-game.exe")"
unset CFT_SETUP_FOLDER CFT_SETUP_AUTOBUILD CFT_FAKE_SPEED CFT_FAKE_RATE CFT_FAKE_UNITS
exec tests/wine/wine-run.sh "$setup/CFT Recomp Setup.exe" "$@"
