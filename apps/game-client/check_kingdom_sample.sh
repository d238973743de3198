#!/usr/bin/env bash
# Runs the kingdom sample twice on the stepped clock and compares each run's log with the
# expected one line for line: the map's sizes, each centre cell of the walk, each layer's
# refresh, the queue's production per frame and the summary.
#
# Usage: check_kingdom_sample.sh <game-client> <expected.txt> <scratch dir>
set -uo pipefail
client=$1 expected=$2 scratch=$3
mkdir -p "$scratch"
failed=0
for run in 1 2; do
  out="$scratch/run$run.txt"
  "$client" --offline --sample kingdom --clock stepped --data-dir "$scratch/data" >"$out" 2>&1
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
"$client" --sample kingdom >/dev/null 2>&1
code=$?
if [ "$code" != 2 ]; then
  echo "game-client: --sample kingdom without --offline gave exit $code"
  failed=1
fi
exit $failed
