#!/usr/bin/env bash
# Runs the kingdom sample twice on the stepped clock and compares each run's log with the
# expected one line for line: the map's sizes, each centre cell of the walk, each layer's
# refresh, the queue's production per frame and the summary.
#
# Usage: check_kingdom_sample.sh <game-client> <expected.txt> <scratch dir>
set -uo pipefail
client=$1 expected=$2 scratch=$3
failed=0
bash "$(dirname "$0")/check_sample_log.sh" "$client" kingdom "$expected" "$scratch" || failed=1
"$client" --sample kingdom >/dev/null 2>&1
code=$?
if [ "$code" != 2 ]; then
  echo "game-client: --sample kingdom without --offline gave exit $code"
  failed=1
fi
exit $failed
