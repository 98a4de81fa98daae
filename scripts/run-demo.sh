#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and starts it in setup mode on a demo setup folder
# (build/demo/CFT Recomp) that holds a stand-in build script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fetch-deps.sh --linux-only
cmake --preset linux > /dev/null
cmake --build --preset linux --target cft_recomp_setup

demo="build/demo/CFT Recomp"
mkdir -p "$demo"
[ -f "$demo/gerar-cft.ps1" ] || printf '# Stand-in for the port'"'"'s build script.\n' > "$demo/gerar-cft.ps1"
cp build/linux/cft-recomp-setup "$demo/"
exec "$demo/cft-recomp-setup" "$@"
