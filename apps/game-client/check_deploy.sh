#!/usr/bin/env bash
# The deployment road: the sample stage's grids and groups, the sample drags, the battle and
# its result page. The deployment's log is the expected one, the battle's views wear the groups'
# models; the dumped set-up under battle-cli
# gives the road's hash at 30 and 60 fps and under a skip; a missing stage, a bad stage name and
# a malformed input file are refused.
#
# Usage: check_deploy.sh <game-client> <battle-cli> <input.json|-> <expected.txt> <scratch dir> [stage]
# (stage 1 by default, whose run also checks the refusals; "-" runs without an input file)
set -uo pipefail
client=$1 cli=$2 input=$3 expected=$4 scratch=$5 stage=${6:-1}
inputArgs=()
[ "$input" = - ] || inputArgs=(--input "$input")
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
fail() { echo "check_deploy: $*"; failed=1; }
hash_of() { sed -n 's/.*"hash":"\([0-9a-f]*\)".*/\1/p' "$1"; }

setup="$scratch/deploy-$stage.json"
"$client" --offline --sample "deploy=$stage" --seed 7 --clock stepped "${inputArgs[@]}" --data-dir "$scratch/data" \
  --dump-setup "$setup" >"$scratch/road.json" 2>"$scratch/road.log" || fail "the road exited $?"
grep -E '^\[(Deploy|BattleFacade|VictoryInfoMediator)\]' "$scratch/road.log" | sed 's#set-up .*#set-up written#' \
  >"$scratch/deploy.txt"
diff -u "$expected" "$scratch/deploy.txt" || fail "the road's log differs from $expected"
grep -q '"notifications":\[[^]]*"BattleOver","VictoryInfoMediator"\]' "$scratch/road.json" || fail "no result page: $(cat "$scratch/road.json")"
# The battle's views wear the groups' own models: every model the deployment shows is handed over.
models=$(sed -n 's/^\[Deploy\] [0-9]* unit views on \([0-9]*\) models.*/\1/p' "$scratch/road.log")
grep -q "^\[MainRoot\] the deployment handed $models models to the battle's views, 0 left over" "$scratch/road.log" ||
  fail "the battle did not take the deployment's $models models: $(grep 'deployment handed' "$scratch/road.log")"
grep -q '^error: ' "$scratch/road.log" && fail "the road logged errors: $(grep '^error: ' "$scratch/road.log" | head -3)"
want=$(hash_of "$scratch/road.json")
[ -n "$want" ] || fail "the road printed no hash"
"$cli" run "$setup" >"$scratch/cli.json" 2>/dev/null || fail "battle-cli could not run the dumped set-up"
[ "$(hash_of "$scratch/cli.json")" = "$want" ] || fail "battle-cli gives $(hash_of "$scratch/cli.json"), the road $want"
for extra in "--fps 60" "--skip-at 120" "--fps 60 --speed 4"; do
  # shellcheck disable=SC2086
  "$client" --offline --sample "deploy=$stage" --seed 7 --clock stepped "${inputArgs[@]}" --data-dir "$scratch/data" \
    $extra >"$scratch/other.json" 2>/dev/null || fail "the road with $extra exited $?"
  [ "$(hash_of "$scratch/other.json")" = "$want" ] || fail "with $extra the road gives $(hash_of "$scratch/other.json"), not $want"
done
[ "$stage" = 1 ] || exit $failed

# Without the stage's row nothing opens, and the run says which row of which table is missing.
"$client" --offline --sample deploy=99 --clock stepped --data-dir "$scratch/data" >"$scratch/missing.json" 2>"$scratch/missing.log"
code=$?
[ "$code" = 1 ] || fail "a missing stage exited $code"
grep -q 'no row 99 in BattleScene' "$scratch/missing.log" || fail "a missing stage does not name its row: $(tail -3 "$scratch/missing.log")"
grep -q '"error"' "$scratch/missing.json" || fail "a missing stage prints no error outcome"
# With --stay the client goes on in the scene (its frames keep running) until the run's bound.
"$client" --offline --sample deploy=99 --stay --clock stepped --data-dir "$scratch/data" >"$scratch/stay.json" 2>"$scratch/stay.log"
code=$?
[ "$code" = 1 ] || fail "a missing stage with --stay exited $code"
grep -q 'did not open; the client stays in the scene' "$scratch/stay.log" || fail "a missing stage with --stay does not stay: $(tail -3 "$scratch/stay.log")"
grep -q '"error":"the deployment of stage 99 did not open"' "$scratch/stay.json" || fail "a missing stage with --stay prints $(cat "$scratch/stay.json")"

"$client" --offline --sample deploy=x >/dev/null 2>"$scratch/bad.log"
code=$?
[ "$code" = 2 ] && grep -q 'deploy=STAGE expects a stage number' "$scratch/bad.log" || fail "deploy=x exited $code"
# Casts by hand need a manual battle, which the sample stage's is not.
"$client" --offline --sample deploy=1 --seed 7 --clock stepped --data-dir "$scratch/data" --cast 103000001@10 >/dev/null 2>"$scratch/cast.log"
code=$?
[ "$code" = 2 ] && grep -q -- '--cast needs a battle of a manual type' "$scratch/cast.log" || fail "a cast on stage 1 exited $code"
echo '{"format": 1, "entries": [{"frame": 2, "touch": 0, "phase": "Sideways", "x": 1, "y": 1}]}' >"$scratch/bad.json"
"$client" --offline --sample deploy=1 --input "$scratch/bad.json" >/dev/null 2>"$scratch/badinput.log"
code=$?
[ "$code" = 2 ] && grep -q 'entries\[0\].phase' "$scratch/badinput.log" || fail "a malformed input exited $code: $(cat "$scratch/badinput.log")"
exit $failed
