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

# The trace: one "frame hash" line per tick, the last hash chained into the printed one.
expect 0 '"frameCount":276' run "$samples/idle_10s.json" --trace "$work/trace.txt"
lines=$(wc -l <"$work/trace.txt")
if [ "$lines" != 276 ] || ! head -1 "$work/trace.txt" | grep -qE '^1 [0-9a-f]{16}$'; then
  echo "FAIL: the trace has $lines lines, first: $(head -1 "$work/trace.txt")"
  failed=1
fi
expect 2 "cannot write the trace file" run "$samples/idle_10s.json" --trace "$work/no/such/dir/t.txt"

exit $failed
