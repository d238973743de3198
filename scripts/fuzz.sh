#!/usr/bin/env bash
# Builds the fuzz targets under libFuzzer (clang) and runs each: its corpus replayed, then
# fuzzing for the given seconds (default 60). Findings go to <target>_found in the build tree.
# Usage: scripts/fuzz.sh [seconds] [ctest-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in
  -h|--help) sed -n '2,4p' "$0" | sed 's/^# //'; exit 0 ;;
  ''|*[!0-9]*) echo "fuzz.sh: seconds must be a number, got '$seconds'" >&2; exit 2 ;;
esac
scripts/setup.sh --packages
cmake --preset fuzz -DGC_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_targets
ctest --preset fuzz ${2:+-R "$2"}
