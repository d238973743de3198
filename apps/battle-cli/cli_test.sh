#!/usr/bin/env bash
# battle-cli's command line and set-up errors: exit codes, and the field each error names.
# Usage: cli_test.sh <battle-cli> <sample battles folder> <scratch folder>
set -uo pipefail
cli=$1 samples=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cp -r "$samples/trees" "$work/trees"
failed=0

# expect <exit code> <text the output must hold> <args...>
expect() {
  local code=$1 text=$2
  shift 2
  local out
  out=$("$cli" "$@" 2>&1)
  local got=$?
  if [ "$got" != "$code" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: battle-cli $* -> exit $got (expected $code with \"$text\"):"
    echo "$out" | tail -5
    failed=1
  fi
}

# broken <name> <sed expression on idle_10s.json> <text>
broken() {
  sed "$2" "$samples/idle_10s.json" >"$work/$1.json"
  expect 2 "$work/$1.json: $3" run "$work/$1.json"
}

expect 0 "usage: battle-cli run SETUP.json" --help
expect 2 "unknown option --speed" run "$samples/idle_10s.json" --speed 2
expect 2 "no set-up file given" run
expect 2 "unknown command walk" walk "$samples/idle_10s.json"
expect 2 "--fps expects 30 or 60" run "$samples/idle_10s.json" --fps 45
expect 2 "--seed expects a 32-bit whole number" run "$samples/idle_10s.json" --seed 1x
expect 2 "--threads expects a number" run "$samples/idle_10s.json" --threads -1
expect 2 "missing.json: (top): expected a readable file" run "$work/missing.json"
expect 0 '"result":"Timeout","frameCount":276,"battleTime":37125' run "$samples/idle_10s.json" --seed 7
expect 0 '"result":"Win","frameCount":1' run "$samples/no_defenders.json"

broken bad_time 's/"time": "10"/"time": 10.0/' 'battle.time: expected a fixed-point number as text'
broken bad_camp 's/"camp": "Defender"/"camp": "Neutral"/' 'squads[1].camp: expected a camp'
broken bad_key 's/"cell": "0.5"/"cell": "0.5", "fog": true/' 'battle.fog: expected no such field (unknown key)'
broken bad_unit 's/"type": "archer", "index": 5/"type": "knight", "index": 5/' 'squads[1].units[1].type: expected a name of unitTypes'
broken bad_pos 's/\["35", "15.5"\]/["35"]/' 'squads[1].units[1].pos: expected an array of two fixed-point numbers'
broken bad_tree 's#"ai": "squad/idle"#"ai": "squad/../../x"#' 'squads[0].ai: expected a tree name inside the trees folder'
broken bad_json 's/"format": 1,/"format": 1,,/' '(top): expected a JSON document'
broken no_seed 's/, "seed": 7//' 'battle.seed: expected a seed here or on the command line'
broken missing_tree '0,/"squad\/idle"/s//"squad\/absent"/' '无法加载部队的行为 Figher squad/absent 11'

# Units with skills from the tables folder beside the set-up: idle units never cast, so the
# battle is the idle one; a missing row is logged and skipped, a malformed table stops the run.
cp -r "$samples/tables" "$work/tables"
sed 's/"trees": "trees",/"trees": "trees", "tables": "tables",/; s/"configID": 1001,/"configID": 1001, "skills": [1001, 0, 1003, 1005, 1006, 1999],/' \
  "$samples/idle_10s.json" >"$work/skills.json"
expect 0 '"result":"Timeout","frameCount":276,"battleTime":37125' run "$work/skills.json" --seed 7
expect 0 "Can't find key 1999 in TDSkill" run "$work/skills.json" --seed 7
mkdir -p "$work/bad_tables" && cp "$work/tables/"* "$work/bad_tables/"
sed -i 's/54,1500;2,8000/54,15x0/' "$work/bad_tables/Skill.txt"
sed 's/"tables": "tables"/"tables": "bad_tables"/' "$work/skills.json" >"$work/bad_tables.json"
expect 2 "bad_tables/Skill.txt: Skill:5: column Damage" run "$work/bad_tables.json"
sed -i 's/54,15x0/54,1500/; s/Strike\t\t\t\t0/Strike/' "$work/bad_tables/Skill.txt"
expect 2 "bad_tables/Skill.txt: Skill:4: row skipped: 20 cells, column 21 (SkillDesc) missing" run "$work/bad_tables.json"
rm "$work/bad_tables/Buff.txt"
expect 2 "bad_tables/Buff.txt: expected a table file" run "$work/bad_tables.json"
sed 's/"tables": "tables"/"tables": "no_tables"/' "$work/skills.json" >"$work/no_tables.json"
expect 2 "no_tables.json: tables: expected a folder of table files" run "$work/no_tables.json"

# The trace: one "frame hash" line per tick, the last hash chained into the printed one.
expect 0 '"frameCount":276' run "$samples/idle_10s.json" --trace "$work/trace.txt"
lines=$(wc -l <"$work/trace.txt")
if [ "$lines" != 276 ] || ! head -1 "$work/trace.txt" | grep -qE '^1 [0-9a-f]{16}$'; then
  echo "FAIL: the trace has $lines lines, first: $(head -1 "$work/trace.txt")"
  failed=1
fi
expect 2 "cannot write the trace file" run "$samples/idle_10s.json" --trace "$work/no/such/dir/t.txt"

# gen: a generated set-up runs where it was written; bad options exit 2.
expect 0 "usage: battle-cli gen --units N" gen --help
expect 2 "--mix expects melee, ranged, buffs, siege or air" gen --units 10 --mix cavalry
expect 2 "--units is required" gen --mix melee
expect 2 "--units expects a number from 2 to 5000" gen --units 1 --mix melee
expect 2 "unknown option --size" gen --units 10 --mix melee --size 3
expect 2 "cannot find the sample trees and tables in $work/none" gen --units 10 --mix melee --samples "$work/none"
mkdir -p "$work/gen"
expect 0 "siege: walls, stations and turrets cannot be set up yet" \
  gen --units 12 --mix siege --seed 4 --samples "$samples" --out "$work/gen/siege.json"
expect 0 '"seed":4' run "$work/gen/siege.json"
"$cli" gen --units 12 --mix siege --seed 4 --samples "$samples" --out "$work/gen/again.json" 2>/dev/null
cmp -s "$work/gen/siege.json" "$work/gen/again.json" || { echo "FAIL: gen wrote two files for one seed"; failed=1; }

exit $failed
