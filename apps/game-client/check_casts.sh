#!/usr/bin/env bash
# Hand casts through game-client's scripts and battle driver give battle-cli's hash for the
# same presses, stepped at 30 and 60 fps; a battle of a type without hand casts refuses --cast.
#
# Usage: check_casts.sh <game-client> <battle-cli> <manual set-up> <other set-up>
set -uo pipefail
client=$1 cli=$2 manual=$3 other=$4
log=$(mktemp)
data=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$data"' EXIT
failed=0
hash_of() { grep -o '"hash":"[0-9a-f]*"' | sed 's/.*:"\(.*\)"/\1/'; }

for casts in "" "--cast 1001@93" "--cast 1001@120 --cast 1002@150 --cast 1001@300 --cast 1002@330"; do
  # shellcheck disable=SC2086
  want=$("$cli" run "$manual" --seed 7 --manual $casts 2>"$log" | hash_of)
  [ -n "$want" ] || { echo "battle-cli failed: $(tail -3 "$log")"; exit 1; }
  for fps in 30 60; do
    # shellcheck disable=SC2086
    got=$("$client" --offline --data-dir "$data" --battle "$manual" --seed 7 --clock stepped --fps $fps --manual $casts \
          2>"$log" | hash_of)
    if [ "$got" != "$want" ]; then
      echo "game-client --manual $casts at $fps fps: ${got:-no hash} differs from battle-cli's $want"
      tail -5 "$log"
      failed=1
    fi
  done
done
"$client" --offline --data-dir "$data" --battle "$other" --cast 1001@10 >/dev/null 2>"$log"
code=$?
if [ "$code" != 2 ] || ! grep -q -- "--cast needs a battle of a manual type" "$log"; then
  echo "game-client --cast on $(basename "$other"): exit $code, expected 2 with the reason"
  cat "$log"
  failed=1
fi
[ $failed = 0 ] && echo "game-client: hand casts match battle-cli at 30 and 60 fps"
exit $failed
