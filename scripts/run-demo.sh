#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and starts it in setup mode on a demo setup folder
# (build/demo/CFT Recomp) whose "Game Files" hold generated packages and a fake prod.keys. The build it runs is
# simulated: cft-fake-build stands in for PowerShell ("pwsh" on PATH), plays a scenario of about a minute and leaves
# cft-stand-in-game as the game. The real build script comes with the port.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fetch-deps.sh --linux-only
cmake --preset linux > /dev/null
cmake --build --preset linux --target cft_recomp_setup cft-fake-build cft-make-demo cft-stand-in-game

demo=build/demo
setup="$demo/CFT Recomp"
rm -rf "$demo"
mkdir -p "$setup" "$demo/bin"
build/linux/tools/game-files/cft-make-demo "$setup"
cp build/linux/cft-recomp-setup "$setup/"
ln -s "$PWD/build/linux/tools/fake-build/cft-fake-build" "$demo/bin/pwsh"

# The demo keeps its saved choices to itself: the real setup.ini of this user is not touched.
export XDG_DATA_HOME="$PWD/$demo/data"
export PATH="$PWD/$demo/bin:$PATH"
export CFT_FAKE_SCENARIO="$PWD/$setup/demo-scenario.txt"
# The simulated build leaves a stand-in game where the real one goes, so that Play has something to start.
export CFT_FAKE_GAME="$PWD/build/linux/tools/stand-in-game/cft-stand-in-game"
unset CFT_SETUP_FOLDER CFT_SETUP_AUTOBUILD CFT_FAKE_SPEED CFT_FAKE_RATE CFT_FAKE_UNITS
exec "$setup/cft-recomp-setup" "$@"
