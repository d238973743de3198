#!/usr/bin/env bash
# game-client --battle --view-log: one block a frame whose views walk, fight and die with
# their bars easing, the numbers of hero squads float once each, the camera is shown, and the
# battle keeps its hash. Standard output ("-") carries the log and then the outcome.
#
# Usage: check_view_log.sh <game-client> <battles folder>
set -uo pipefail
client=$1 battles=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $*"; exit 1; }

run() {  # name setup hash
  local name=$1 setup=$2 hash=$3
  "$client" --offline --data-dir "$work/data" --battle "$battles/$setup" --seed 7 --clock stepped \
    --view-log "$work/$name.log" >"$work/$name.json" 2>"$work/$name.err" || { cat "$work/$name.err"; fail "$name: game-client failed"; }
  grep -q "\"hash\":\"$hash\"" "$work/$name.json" || fail "$name: the views changed the battle: $(cat "$work/$name.json")"
  [ "$(head -1 "$work/$name.log")" = "frame 1 tick 0" ] || fail "$name: the log does not open with frame 1"
}

run melee melee_5v5.json 6aba821077352159
log=$work/melee.log
frames=$(grep -c '^frame ' "$log")
[ "$(grep -c '^  soldier ' "$log")" -eq $((frames * 10)) ] || fail "melee: not ten soldier lines a frame"
[ "$(grep -c '^  camera ' "$log")" -eq "$frames" ] || fail "melee: no camera line a frame"
for want in ' anim run ' ' anim attack ' ' anim die '; do
  grep -q "^  soldier .*$want" "$log" || fail "melee: no soldier line with '$want'"
done
# Baked frames advance, bars ease below full, the dead hide.
grep -q '^  soldier 6 Defender at .* anim idle 5 ' "$log" || fail "melee: idle frames do not advance"
grep -Eq '^  soldier [0-9]+ Defender .* bar 0\.[0-9]{3}$' "$log" || fail "melee: no bar shown below full"
grep -q '^  soldier [0-9]* Defender .* hidden anim die ' "$log" || fail "melee: no dead soldier hidden"
[ "$(tail -1 "$log" | cut -c1-6)" = "  came" ] || fail "melee: the last block is cut"

# Hero squads float their numbers: each text appears once, then floats without a new line.
run heroes manual_2v2.json \
  "$(sed -n 's/.*"setup": "manual_2v2.json".*"hash": "\([0-9a-f]*\)".*/\1/p' "$battles/expected_tables.json")"
grep -q '^  hero 1 Attacker ' "$work/heroes.log" || fail "heroes: no hero line"
texts=$(grep -c '^  text ' "$work/heroes.log")
[ "$texts" -gt 0 ] || fail "heroes: no number floats"
grep -Eq '^  text [0-9]+ "[0-9,]+" fight[a-z]+font [0-9]+ glyphs$' "$work/heroes.log" || fail "heroes: a text line without number and font"
# Every number takes one glyph a character from the package's fight font.
grep -E '^  text [0-9]+ "[0-9,+-]+" fight' "$work/heroes.log" | while read -r _ _ text _ n _; do
  t=${text//\"/}; [ "${#t}" -eq "$n" ] || fail "heroes: \"$t\" laid out in $n glyphs"
done || exit 1

# The package's own models: heroes on a skeletal animator (played cycles), flyers on their baked
# flying states, turrets and stations on a wall whose damage band goes down to broken.
grep -Eq '^  hero 1 Attacker .* anim run [0-9]+\.[0-9]{2} bar ' "$work/heroes.log" || fail "heroes: no skeletal hero model"
run air air_3v3.json "$(sed -n 's/.*"setup": "air_3v3.json".*"hash": "\([0-9a-f]*\)".*/\1/p' "$battles/expected_tables.json")"
grep -q '^  flyer 1 Attacker .* anim flyidle [0-9]* ' "$work/air.log" || fail "air: no flyer on its flying states"
run siege siege.json "$(sed -n 's/.*"setup": "siege.json".*"hash": "\([0-9a-f]*\)".*/\1/p' "$battles/expected_tables.json")"
grep -Eq '^  turret [0-9]+ Defender .* anim [a-z-]+ [0-9]+\.[0-9]{2} bar ' "$work/siege.log" || fail "siege: no turret model"
grep -q '^  station [0-9]* Defender .* anim idle ' "$work/siege.log" || fail "siege: no station view"
grep -q '^  wall [0-9]* Defender .* band idle$' "$work/siege.log" || fail "siege: no intact wall"
grep -q '^  wall [0-9]* Defender .* band broken$' "$work/siege.log" || fail "siege: the wall never shows broken"
run summons summon_3v3.json "$(sed -n 's/.*"setup": "summon_3v3.json".*"hash": "\([0-9a-f]*\)".*/\1/p' "$battles/expected_tables.json")"
grep -q '^  summon 50001 .* anim resurrection ' "$work/summons.log" || fail "summons: no summon rising"
# Buff texts take one glyph a character from the package's text font "fzzhjt". The sample rows
# float none, so a copy of the battles gives the drill buff a trigger text; the text is only
# shown, so the battle keeps its hash, and the views ask for no font or atlas the package lacks.
cp -r "$battles" "$work/battles"
awk -F'\t' 'BEGIN { OFS = "\t" } $1 == "2201" { $8 = "Drill struck!" } { print }' "$battles/tables/Buff.txt" \
  >"$work/battles/tables/Buff.txt"
battles=$work/battles run buffs drills.json \
  "$(sed -n 's/.*"setup": "drills.json".*"hash": "\([0-9a-f]*\)".*/\1/p' "$battles/expected_tables.json")"
grep -q '^  text [0-9]* "Drill struck!" fzzhjt ' "$work/buffs.log" || fail "buffs: no buff text floats"
if grep -Eq '^warning: \[(DamageText|FloatImage)\]' "$work/buffs.err"; then
  grep -E '^warning: \[(DamageText|FloatImage)\]' "$work/buffs.err" | sort -u; fail "buffs: the package lacks a font"
fi
for s in melee heroes air siege summons buffs; do
  ! grep -q '^  text .* fzzhjt$' "$work/$s.log" || fail "$s: a buff text laid out in no glyphs"
  sed -n 's/^  text [0-9]* "\(.*\)" fzzhjt \([0-9]*\) glyphs$/\2 \1/p' "$work/$s.log" | while read -r n t; do
    [ "${#t}" -eq "$n" ] || fail "$s: buff text \"$t\" laid out in $n glyphs"
  done || exit 1
done

for s in melee heroes air siege summons; do
  if grep -Eq '^(error|warning): ' "$work/$s.err"; then grep -E '^(error|warning): ' "$work/$s.err" | sort | uniq -c; fail "$s: the package lacks what the views ask for"; fi
done

# Standard output: the log first, the outcome JSON last.
"$client" --offline --data-dir "$work/data" --battle "$battles/melee_5v5.json" --seed 7 --clock stepped \
  --view-log - >"$work/stdout" 2>"$work/stdout.err" || fail "--view-log -: game-client failed"
head -1 "$work/stdout" | grep -qx 'frame 1 tick 0' || fail "--view-log -: no log first"
tail -1 "$work/stdout" | grep -q '"hash":"6aba821077352159"' || fail "--view-log -: no outcome last"
cmp -s <(sed '$d' "$work/stdout") "$log" || fail "--view-log -: not the file's log"
echo "ok: $frames frames of melee_5v5, $texts texts in manual_2v2, $(grep -c ' fzzhjt ' "$work/buffs.log") buff texts in drills"
