#!/usr/bin/env bash
# Runs the same generated battles with two battle-cli builds and compares them tick by tick:
# melee and ranged at 100, 1,000 and 5,000 units, buffs, siege and air at 200 (seed 7). Both
# builds generate each set-up, and the two files must be the same; then each build runs it with
# --trace, and the first tick whose hash differs is named. A speed-up that keeps results gives
# the same traces.
#
# Usage: compare_generated.sh <old battle-cli> <new battle-cli> [work dir] [sizes filter]
#   sizes filter: an extended regex over "mix_units" names (default: all), e.g. '_(100|200)$'
set -uo pipefail
old=$1 new=$2 work=${3:-$(mktemp -d)} filter=${4:-.}
samples=$(cd "$(dirname "$0")/../../sample/battles" && pwd)
mkdir -p "$work"
failed=0

battles=()
for mix in melee ranged; do
  for units in 100 1000 5000; do battles+=("${mix}_${units}"); done
done
for mix in buffs siege air; do battles+=("${mix}_200"); done

for name in "${battles[@]}"; do
  grep -Eq "$filter" <<<"$name" || continue
  mix=${name%_*} units=${name##*_}
  for side in old new; do
    cli=${!side}
    "$cli" gen --units "$units" --mix "$mix" --seed 7 --samples "$samples" \
      --out "$work/$name.$side.json" 2>/dev/null || { echo "$name: $side gen failed"; failed=1; continue 2; }
  done
  if ! cmp -s "$work/$name.old.json" "$work/$name.new.json"; then
    echo "$name: the two builds generate different set-ups"
    failed=1
    continue
  fi
  for side in old new; do
    cli=${!side}
    if ! "$cli" run "$work/$name.new.json" --trace "$work/$name.$side.trace" >"$work/$name.$side.out" \
      2>"$work/$name.$side.err"; then
      echo "$name: $side run failed:"
      cat "$work/$name.$side.err"
      failed=1
      continue 2
    fi
  done
  hash_old=$(grep -o '"hash":"[0-9a-f]*"' "$work/$name.old.out")
  hash_new=$(grep -o '"hash":"[0-9a-f]*"' "$work/$name.new.out")
  if [ "$hash_old" = "$hash_new" ] && cmp -s "$work/$name.old.trace" "$work/$name.new.trace" &&
    cmp -s "$work/$name.old.out" "$work/$name.new.out"; then
    echo "$name: same ($hash_new, $(wc -l <"$work/$name.new.trace") ticks)"
  else
    first=$(cmp "$work/$name.old.trace" "$work/$name.new.trace" 2>&1 | head -1)
    echo "$name: DIFFERS: old $hash_old new $hash_new; traces: ${first:-same, outcome differs}"
    failed=1
  fi
done
exit $failed
