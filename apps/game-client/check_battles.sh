#!/usr/bin/env bash
# Fights every pinned sample battle through game-client's scripts and battle driver and compares each hash
# with the pinned one: on the stepped clock at 30 and 60 fps, at play speeds 1 and 4 and under
# a skip, then two battles threaded in real time. Replay entries are left out (the driver runs
# no replays).
#
# Usage: check_battles.sh <game-client> <expected.json>...
set -uo pipefail
client=$1
shift
log=$(mktemp)
data=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$data"' EXIT
failed=0

# check <what> <pinned hash> <game-client arguments...>
check() {
  local what=$1 pinned=$2 out hash
  shift 2
  if ! out=$("$client" --offline --data-dir "$data" "$@" 2>"$log"); then
    echo "game-client: $what failed:"
    tail -5 "$log"
    failed=1
    return
  fi
  hash=$(grep -o '"hash":"[0-9a-f]*"' <<<"$out" | sed 's/.*:"\(.*\)"/\1/')
  if [ "$hash" != "$pinned" ]; then
    echo "game-client: $what: $hash differs from the pinned $pinned"
    failed=1
  fi
  if ! grep -q '"notifications":\[.*"BattleOver","VictoryInfoMediator"\]' <<<"$out"; then
    echo "game-client: $what: the result page did not follow \"BattleOver\": $out"
    failed=1
  fi
}

count=0
for expected in "$@"; do
  base=$(dirname "$expected")
  entries=$(grep -o '"setup": *"[^"]*", *"seed": *-\?[0-9]*, *"hash": *"[0-9a-f]*"' "$expected" || true)
  [ -n "$entries" ] || { echo "no battles in $expected"; exit 1; }
  while IFS= read -r entry; do
    setup=$(sed 's/.*"setup": *"\([^"]*\)".*/\1/' <<<"$entry")
    seed=$(sed 's/.*"seed": *\(-\?[0-9]*\).*/\1/' <<<"$entry")
    pinned=$(sed 's/.*"hash": *"\([0-9a-f]*\)".*/\1/' <<<"$entry")
    for variant in "--fps 30" "--fps 60" "--fps 30 --speed 4" "--fps 60 --speed 4" "--fps 30 --skip-at 10"; do
      # shellcheck disable=SC2086
      check "$setup --seed $seed $variant" "$pinned" --battle "$base/$setup" --seed "$seed" --clock stepped $variant
      count=$((count + 1))
    done
    last_setup=$base/$setup last_seed=$seed last_pinned=$pinned
    [ -n "${first_setup:-}" ] || { first_setup=$base/$setup first_seed=$seed first_pinned=$pinned; }
  done <<<"$entries"
done
# Threaded, in real time: a short battle at speed 4 and a skipped one.
check "threaded $(basename "$last_setup") --speed 4 --skip-at 60" "$last_pinned" --battle "$last_setup" --seed "$last_seed" --speed 4 --skip-at 60
check "threaded $(basename "$first_setup") --skip-at 1" "$first_pinned" --battle "$first_setup" --seed "$first_seed" --skip-at 1
echo "game-client: $count stepped runs and 2 threaded ones checked"
exit $failed
