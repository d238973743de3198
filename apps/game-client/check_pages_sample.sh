#!/usr/bin/env bash
# Runs the pages sample twice on the stepped clock with the sample input file and compares each
# run's log with the expected one line for line: the hooks and sorting orders of each page, the
# touches the blockers catch, and the back key closing the pop-up first. Then an input file that
# does not parse is refused with exit 2.
#
# Usage: check_pages_sample.sh <game-client> <input.json> <expected.txt> <scratch dir>
set -uo pipefail
client=$1 input=$2 expected=$3 scratch=$4
mkdir -p "$scratch"
failed=0
bash "$(dirname "$0")/check_sample_log.sh" "$client" pages "$expected" "$scratch" --fps 0 --input "$input" || failed=1
printf '{"format": 1, "entries": [{"frame": 0, "key": "Escape", "down": true}]}' >"$scratch/bad.json"
"$client" --offline --sample pages --clock stepped --input "$scratch/bad.json" >/dev/null 2>"$scratch/bad.txt"
code=$?
if [ "$code" != 2 ] || ! grep -q 'entries\[0\].frame' "$scratch/bad.txt"; then
  echo "game-client: a bad input file gave exit $code: $(cat "$scratch/bad.txt")"
  failed=1
fi
"$client" --sample pages >/dev/null 2>&1
code=$?
if [ "$code" != 2 ]; then
  echo "game-client: --sample without --offline gave exit $code"
  failed=1
fi
exit $failed
