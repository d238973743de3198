#!/usr/bin/env bash
# Runs the kingdom sample twice, offline on the stepped clock, and compares the walk's lines of
# each run's log with the expected ones line for line: the map's sizes, each centre cell, each
# layer's refresh, the queue's production per frame, what the walk drew, the summary, and any
# warning or error. The client's start-up lines around them are left to the start-up's tests.
#
# Usage: check_kingdom_sample.sh <game-client> <expected.txt> <scratch dir> [option...]
# (the options, such as --input FILE, go to game-client as they are)
set -uo pipefail
client=$1 expected=$2 scratch=$3
shift 3
mkdir -p "$scratch"
failed=0
for run in 1 2; do
  log="$scratch/run$run.log" out="$scratch/run$run.txt"
  # The minimap keeps its view in the data folder; each run starts without one.
  rm -rf "$scratch/data"
  "$client" --offline --sample kingdom --clock stepped "$@" --data-dir "$scratch/data" >"$log" 2>&1
  code=$?
  if [ "$code" != 0 ]; then
    echo "game-client: run $run exited $code"
    tail -20 "$log"
    failed=1
  fi
  grep -E '^(\[kingdom\]|\{"frames"|(error|warning): )' "$log" >"$out"
  if ! diff -u "$expected" "$out"; then
    echo "game-client: run $run's log differs from $expected"
    failed=1
  fi
done
exit $failed
