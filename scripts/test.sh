#!/usr/bin/env bash
# Sets up, builds and runs every test in the normal and the sanitizer build; both replay each
# fuzz target's corpus and a fixed run of seeded mutations. GC_FUZZ_SECONDS=N (N > 0) adds the
# fuzz build: each target under libFuzzer for N seconds (scripts/fuzz.sh does only that).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal asan
ctest --preset normal
ctest --preset asan
if [ "${GC_FUZZ_SECONDS:-0}" -gt 0 ]; then
  scripts/fuzz.sh "$GC_FUZZ_SECONDS"
fi
