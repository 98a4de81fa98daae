#!/usr/bin/env bash
# Installs what is missing, builds both targets (warnings are errors, as every preset says) and runs every test: unit tests natively and
# under Wine, the GUI tests under Xvfb (native and Windows executables), the unit tests under ASan/UBSan and the
# fuzzers for a bounded time. Fetched sources are cached outside the clone (scripts/deps-dir.sh), so a second run
# reuses them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
step() { printf '\n== %s (%s)\n' "$*" "$(date +%T)"; }

step "dependencies"
scripts/fetch-deps.sh

step "Windows build"
cmake --preset windows > /dev/null
cmake --build --preset windows -j "$jobs"

step "Linux build"
cmake --preset linux > /dev/null
cmake --build --preset linux -j "$jobs"

step "Windows unit tests under Wine"
ctest --preset windows -j "$jobs"

step "Linux tests (unit, GUI under Xvfb, Windows executable under Wine)"
ctest --preset linux -j "$jobs"

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan > /dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -L unit -j "$jobs"

step "fuzzers (bounded time)"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_json fuzz_refresh fuzz_pfs0 fuzz_ini
ctest --preset fuzz -L fuzz -j "$jobs"

step "all tests passed"
