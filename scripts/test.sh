#!/usr/bin/env bash
# Sets up, builds and runs every test in the normal and the sanitizer build, then the fuzz
# targets under libFuzzer: each replays its corpus and fuzzes for a short while
# (GC_FUZZ_SECONDS, 20 s by default here; longer runs: cmake --preset fuzz -DGC_FUZZ_SECONDS=600).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal asan
ctest --preset normal
ctest --preset asan
cmake --preset fuzz -DGC_FUZZ_SECONDS="${GC_FUZZ_SECONDS:-20}" >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_targets
ctest --preset fuzz
