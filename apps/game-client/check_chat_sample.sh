#!/usr/bin/env bash
# Runs the chat sample twice on the stepped clock with the sample input file and compares each
# run's log with the expected one line for line: the icons the scripts load, the link, icon and
# plain clicks, the typed lines (one with a blocked word starred) and the countdown's actions.
#
# Usage: check_chat_sample.sh <game-client> <input.json> <expected.txt> <scratch dir>
set -uo pipefail
client=$1 input=$2 expected=$3 scratch=$4
mkdir -p "$scratch"
failed=0
for run in 1 2; do
  out="$scratch/run$run.txt"
  "$client" --offline --sample chat --clock stepped --fps 0 --input "$input" --data-dir "$scratch/data" >"$out" 2>&1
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
