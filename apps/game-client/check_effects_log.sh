#!/usr/bin/env bash
# The effect factory's port calls in game-client --battle equal battle-cli's recorded ones line
# for line (battle-cli's sound lines aside: the client's driver plays those), and the hash is
# battle-cli's too.
#
# Usage: check_effects_log.sh <game-client> <battle-cli> <setup.json>...
set -uo pipefail
client=$1 cli=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for setup in "$@"; do
  name=$(basename "$setup" .json)
  if ! "$client" --offline --data-dir "$work/data" --battle "$setup" --seed 7 --clock stepped \
      --effects-log "$work/$name.client" >"$work/$name.json" 2>"$work/$name.err"; then
    echo "FAIL $name: game-client failed"; cat "$work/$name.err"; failed=1; continue
  fi
  if ! "$cli" run "$setup" --seed 7 --effects "record=$work/$name.cli" >"$work/$name.cli.json" 2>&1; then
    echo "FAIL $name: battle-cli failed"; cat "$work/$name.cli.json"; failed=1; continue
  fi
  grep -v -E '^[0-9]+ (PlaySound|StopSound|PlayHeroSound) ' "$work/$name.cli" >"$work/$name.cli.effects"
  if [ ! -s "$work/$name.cli.effects" ]; then echo "FAIL $name: no effect calls to compare"; failed=1; continue; fi
  if ! diff -u "$work/$name.cli.effects" "$work/$name.client" | head -20; then :; fi
  if ! cmp -s "$work/$name.cli.effects" "$work/$name.client"; then echo "FAIL $name: the logs differ"; failed=1; continue; fi
  a=$(grep -o '"hash":"[0-9a-f]*"' "$work/$name.json")
  b=$(grep -o '"hash":"[0-9a-f]*"' "$work/$name.cli.json")
  if [ "$a" != "$b" ]; then echo "FAIL $name: $a against battle-cli's $b"; failed=1; continue; fi
  echo "ok $name: $(wc -l <"$work/$name.client") calls, $a"
done
exit $failed
