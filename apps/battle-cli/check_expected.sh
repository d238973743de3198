#!/usr/bin/env bash
# Runs every battle of an expected file with one battle-cli and compares its hash with the
# pinned one. The file holds one {"setup": ..., "seed": ..., "hash": ...} object a line, the
# set-ups relative to the file; {"replay": ..., "hash": ...} lines replay a recorded battle.
#
# Usage: check_expected.sh <battle-cli> <expected.json> [label]
set -uo pipefail
cli=$1 expected=$2 label=${3:-battle-cli}
entries=$(grep -o '"setup": *"[^"]*", *"seed": *-\?[0-9]*, *"hash": *"[0-9a-f]*"' "$expected" || true)
[ -n "$entries" ] || { echo "no battles in $expected"; exit 1; }
base=$(dirname "$expected")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

# check <what> <pinned hash> <battle-cli arguments...>
check() {
  local what=$1 pinned=$2 out hash
  shift 2
  if ! out=$("$cli" "$@" 2>"$log"); then
    echo "$label: $what failed:"
    cat "$log"
    failed=1
    return
  fi
  hash=$(grep -o '"hash":"[0-9a-f]*"' <<<"$out" | sed 's/.*:"\(.*\)"/\1/')
  echo "$label: $what: $hash"
  if [ "$hash" != "$pinned" ]; then
    echo "  differs from the pinned $pinned: battle results would change"
    failed=1
  fi
}

while IFS= read -r entry; do
  setup=$(sed 's/.*"setup": *"\([^"]*\)".*/\1/' <<<"$entry")
  seed=$(sed 's/.*"seed": *\(-\?[0-9]*\).*/\1/' <<<"$entry")
  pinned=$(sed 's/.*"hash": *"\([0-9a-f]*\)".*/\1/' <<<"$entry")
  check "$setup --seed $seed" "$pinned" run "$base/$setup" --seed "$seed"
done <<<"$entries"

# Replays: {"replay": ..., "hash": ...} lines, the replay file relative to the expected file.
replays=$(grep -o '"replay": *"[^"]*", *"hash": *"[0-9a-f]*"' "$expected" || true)
while IFS= read -r entry; do
  [ -n "$entry" ] || continue
  replay=$(sed 's/.*"replay": *"\([^"]*\)".*/\1/' <<<"$entry")
  pinned=$(sed 's/.*"hash": *"\([0-9a-f]*\)".*/\1/' <<<"$entry")
  check "replay $replay" "$pinned" replay "$base/$replay"
done <<<"$replays"
exit $failed
