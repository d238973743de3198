#!/usr/bin/env bash
# Resolves every set-up and replay of an expected file (battle-cli resolve) into a folder, next to a copy
# of the expected file: the copy names the resolved set-ups, so check_expected.sh runs them
# with a battle-cli that has no table engine, against the same pinned hashes.
#
# Usage: resolve_expected.sh <battle-cli> <expected.json> <out-dir>
set -euo pipefail
cli=$1 expected=$2 out=$3
base=$(dirname "$expected")
mkdir -p "$out"
setups=$(grep -o '"\(setup\|replay\)": *"[^"]*"' "$expected" | sed 's/.*": *"\([^"]*\)"/\1/' | sort -u)
[ -n "$setups" ] || { echo "no battles in $expected"; exit 1; }
for setup in $setups; do
  mkdir -p "$(dirname "$out/$setup")"
  "$cli" resolve "$base/$setup" --out "$out/$setup"
done
cp "$expected" "$out/$(basename "$expected")"
echo "resolved $(wc -w <<<"$setups") set-ups into $out"
