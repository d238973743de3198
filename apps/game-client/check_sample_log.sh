#!/usr/bin/env bash
# Runs one offline sample twice on the stepped clock and compares each run's log with the
# expected one line for line, so the log is both right and the same on every run.
#
# Usage: check_sample_log.sh <game-client> <sample> <expected.txt> <scratch dir> [option...]
# (the options, such as --fps 0 --input FILE, go to game-client as they are)
set -uo pipefail
client=$1 sample=$2 expected=$3 scratch=$4
shift 4
mkdir -p "$scratch"
failed=0
for run in 1 2; do
  out="$scratch/run$run.txt"
  "$client" --offline --sample "$sample" --clock stepped "$@" --data-dir "$scratch/data" >"$out" 2>&1
  code=$?
  if [ "$code" != 0 ]; then
    echo "game-client: run $run exited $code"
    failed=1
  fi
  if ! diff -u "$expected" "$out"; then
    echo "game-client: run $run's log differs from $expected"
    failed=1
  fi
done
exit $failed
