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
# Too large an area for the path finder's grid is refused, not run without paths.
broken huge_area 's/"40", "30"/"4096.5", "30"/' 'battle.area: expected at most 8192 cells of 0.5 a side'
broken long_battle 's/"time": "10"/"time": "2147483647"/' 'battle.time: expected a positive number of seconds up to 3600'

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
# A harmless repeated key (line 5) before the short row that fails the load (line 6).
cp "$work/tables/Skill.txt" "$work/bad_tables/Skill.txt"
sed -i '4p; 5s/\t.*//' "$work/bad_tables/Skill.txt"
expect 2 "bad_tables/Skill.txt: Skill:6: row skipped: 1 cells" run "$work/bad_tables.json"
rm "$work/bad_tables/Buff.txt"
expect 2 "bad_tables/Buff.txt: expected a table file" run "$work/bad_tables.json"
sed 's/"tables": "tables"/"tables": "no_tables"/' "$work/skills.json" >"$work/no_tables.json"
expect 2 "no_tables.json: tables: expected a folder of table files" run "$work/no_tables.json"

# The game's defence parameter: a malformed one is named; the game's value changes the damage.
broken bad_def 's/"seed": 7}/"seed": 7, "defParameter": "lots"}/' 'battle.defParameter: expected a fixed-point number'
broken neg_def 's/"seed": 7}/"seed": 7, "defParameter": "-1"}/' 'battle.defParameter: expected a number of 0 or more'
# Defended spearmen of battle level 1: the default parameter reduces their damage taken to the cap.
armour='s/"skills": \[1001\]/"skills": [1001], "defense": "40", "battleLevel": 1/'
sed "$armour" "$samples/melee_5v5.json" >"$work/melee_armour.json"
sed "$armour"'; s/"seed": 7}/"seed": 7, "defParameter": "50"}/' "$samples/melee_5v5.json" >"$work/melee_def.json"
expect 0 '"damage":120,' run "$work/melee_armour.json"
expect 0 '"damage":480,' run "$work/melee_def.json"

# Summons: a prototype the battle asks for and the set-up lacks ends the battle (exit 1); a
# malformed prototype is a set-up error naming its field.
sed 's/{"id": 3002,/{"id": 3999,/' "$samples/summon_3v3.json" >"$work/no_summon.json"
expect 1 "battle thread error:召唤 原型3002 等级1 的士兵无法找到配置" run "$work/no_summon.json"
sed 's/"aiType": "Shooter", "ai": "squad\/charge"/"aiType": "Tank", "ai": "squad\/charge"/' "$samples/summon_3v3.json" >"$work/bad_summon.json"
expect 2 "bad_summon.json: summons[1].aiType: expected a AI type" run "$work/bad_summon.json"
# Siege set-ups: the sample runs to a win with its plunder capped; a repeated bullet id, a station
# on no wall and a wall without points are named.
cp "$samples/siege.json" "$work/siege.json"
expect 0 '"plunder":{"sliver":250,"wood":200,"food":200,"iron":180' run "$work/siege.json"
expect 0 "siege: 1 walls, 1 turret groups, 1 station squads" run "$work/siege.json"
sed 's/{"id": 2, "num": 40/{"id": 1, "num": 40/' "$work/siege.json" >"$work/siege_bullet.json"
expect 2 "siege_bullet.json: siege.walls[0].turretGroups[0].units[0].bullets[1].id: expected a bullet id not used before" \
  run "$work/siege_bullet.json"
sed 's/"wall": 20/"wall": 4/' "$work/siege.json" >"$work/siege_station.json"
expect 2 "siege_station.json: siege.stations[0].wall: expected the index of a wall" run "$work/siege_station.json"
sed 's/"wallHitPos": \[\[[^]]*\], \[[^]]*\], \[[^]]*\]\], //' "$work/siege.json" >"$work/siege_nopoints.json"
expect 0 "wall squad 20 has no wallHitPos" run "$work/siege_nopoints.json"
# resolve: the rows embedded in the set-up give the battle of the tables folder, and a resolved
# file is read as strictly as the rest of a set-up.
expect 2 "idle_10s.json: tables: expected a tables folder to resolve" resolve "$samples/idle_10s.json"
expect 2 "unknown option --to" resolve "$samples/melee_5v5.json" --to x.json
expect 0 "wrote $work/melee_resolved.json" resolve "$samples/melee_5v5.json" --out "$work/melee_resolved.json"
direct=$("$cli" run "$samples/melee_5v5.json" --seed 7 2>/dev/null)
expect 0 "$direct" run "$work/melee_resolved.json" --seed 7
expect 0 "" resolve "$work/skills.json" --out "$work/skills_resolved.json"
expect 0 "Can't find key 1999 in TDSkill" run "$work/skills_resolved.json" --seed 7
sed '0,/"cd": [0-9-]*/s//"cd": "1"/' "$work/skills_resolved.json" >"$work/bad_resolved.json"
expect 2 "bad_resolved.json: resolvedTables.skills[0].cd: expected a whole number" run "$work/bad_resolved.json"
sed 's/"resolvedTables": {/"tables": "tables", "resolvedTables": {/' "$work/skills_resolved.json" >"$work/both.json"
expect 2 "both.json: resolvedTables: expected either a tables folder or resolved tables" run "$work/both.json"

# The trace: one "frame hash" line per tick, the last hash chained into the printed one.
expect 0 '"frameCount":276' run "$samples/idle_10s.json" --trace "$work/trace.txt"
lines=$(wc -l <"$work/trace.txt")
if [ "$lines" != 276 ] || ! head -1 "$work/trace.txt" | grep -qE '^1 [0-9a-f]{16}$'; then
  echo "FAIL: the trace has $lines lines, first: $(head -1 "$work/trace.txt")"
  failed=1
fi
expect 2 "cannot write the trace file" run "$samples/idle_10s.json" --trace "$work/no/such/dir/t.txt"

# Effects: a battle runs the same with recording ports as without; the record file holds one
# "frame call" line per port call.
expect 2 "--effects expects none, record or record=FILE" run "$samples/idle_10s.json" --effects film
plain=$("$cli" run "$samples/ranged_5v5.json" --seed 7 --effects none 2>/dev/null)
recorded=$("$cli" run "$samples/ranged_5v5.json" --seed 7 --effects record="$work/effects.txt" 2>/dev/null)
if [ -z "$plain" ] || [ "$plain" != "$recorded" ]; then
  echo "FAIL: ranged_5v5 differs with recorded effects:"
  echo "  none:   $plain" | cut -c1-200
  echo "  record: $recorded" | cut -c1-200
  failed=1
fi
if ! grep -qE '^[0-9]+ SpawnEffect 0 2001 -> view 1$' "$work/effects.txt" || ! grep -qE '^[0-9]+ view [0-9]+ Over false$' "$work/effects.txt"; then
  echo "FAIL: the effects file lacks the projectile calls: $(head -3 "$work/effects.txt")"
  failed=1
fi
expect 1 "writing the effects file" run "$samples/idle_10s.json" --effects record="$work/no/such/dir/e.txt"
# --debug: the battle's own log lines (a unit tree's Log) on standard error, the outcome unchanged.
expect 0 "battle-cli: debug: 0 Attacker   drill begins" run "$samples/drills.json" --debug
debugged=$("$cli" run "$samples/drills.json" --debug 2>/dev/null)
quiet=$("$cli" run "$samples/drills.json" 2>&1)
if [ -z "$debugged" ] || [[ "$quiet" == *"debug:"* ]] || [ "$debugged" != "$(grep '^{' <<<"$quiet")" ]; then
  echo "FAIL: --debug changed the outcome, or the battle's lines show without it"
  failed=1
fi
# Rage casts by hand, recorded and replayed (manual_2v2: attacker heroes 1001 and 1002 can be
# cast from frame 93; the defenders' heroes cast by themselves from frame 156).
cp "$samples/manual_2v2.json" "$work/manual.json"
stats() { grep -o '"rageSkillCastInfos":\[[^]]*\]' <<<"$1"; }
run_out=$("$cli" run "$work/manual.json" --manual --cast 1001@120 --cast 1002@120 --record "$work/same.json" 2>/dev/null)
if [[ "$(stats "$run_out")" != '"rageSkillCastInfos":[{"heroID":1002,"index":1,"frame":120,"isIgnoreHaveTargets":true},{"heroID":1001,"index":2,"frame":120,"isIgnoreHaveTargets":true},'* ]]; then
  echo "FAIL: two casts in frame 120 should fire last queued first: $(stats "$run_out")"
  failed=1
fi
# The replay fires casts of one frame in the order the battle fired them: the same statistics
# and hash.
replay_out=$("$cli" replay "$work/same.json" 2>/dev/null)
if [ "${replay_out/,\"isPlayBack\":true/}" != "$run_out" ]; then
  echo "FAIL: the replay of two casts in one frame differs from the recorded run:"
  echo "  run:    $run_out" | cut -c1-300
  echo "  replay: $replay_out" | cut -c1-300
  failed=1
fi
# A battle of another type records no casts; its heroes cast by themselves in the replay as in
# the battle, only where they have targets (heroes reaching 10 ask for casts that reach 4).
sed 's/"type": "Rpg"/"type": "Monster"/; s/"attackRange": "1.5"/"attackRange": "10"/g' "$work/manual.json" >"$work/monster.json"
run_out=$("$cli" run "$work/monster.json" --record "$work/monster_replay.json" 2>/dev/null)
replay_out=$("$cli" replay "$work/monster_replay.json" 2>/dev/null)
if [ -z "$run_out" ] || [ "${replay_out/,\"isPlayBack\":true/}" != "$run_out" ]; then
  echo "FAIL: the replay of a Monster battle with heroes differs from the recorded run:"
  echo "  run:    $run_out" | cut -c1-300
  echo "  replay: $replay_out" | cut -c1-300
  failed=1
fi
# Casts on different frames: the replay gives the same statistics and hash; hand casts given
# to a replay are ignored.
run_out=$("$cli" run "$work/manual.json" --manual --cast 1001@120 --cast 1002@150 --cast 1001@300 \
  --record "$work/apart.json" 2>/dev/null)
replay_out=$("$cli" replay "$work/apart.json" 2>/dev/null)
if [ "${replay_out/,\"isPlayBack\":true/}" != "$run_out" ] || [[ "$run_out" != *'"frame":150'* ]]; then
  echo "FAIL: the replay differs from the recorded run:"
  echo "  run:    $run_out" | cut -c1-300
  echo "  replay: $replay_out" | cut -c1-300
  failed=1
fi
# A replay file elsewhere still finds the set-up's folders.
mkdir -p "$work/kept"
"$cli" run "$work/manual.json" --manual --cast 1001@120 --cast 1002@150 --cast 1001@300 \
  --record "$work/kept/apart.json" >/dev/null 2>&1
grep -q '"trees": "../trees"' "$work/kept/apart.json" || { echo "FAIL: the replay's trees folder is not relative to it"; failed=1; }
expect 0 "${replay_out:0:60}" replay "$work/kept/apart.json"
expect 0 "${replay_out:0:60}" replay "$work/apart.json" --cast 1002@200 --manual
expect 0 "hand casts are ignored in a replay" replay "$work/apart.json" --cast 1002@200
hand=$("$cli" replay "$work/apart.json" --cast 1002@200 2>/dev/null)
[ "$hand" = "$replay_out" ] || { echo "FAIL: hand casts changed a replay"; failed=1; }

# The committed replay of manual_2v2 is what recording it today gives.
"$cli" run "$work/manual.json" --manual --cast 1001@120 --cast 1002@150 --cast 1001@300 --cast 1002@330 \
  --record "$work/manual_2v2_replay.json" >/dev/null 2>&1
cmp -s "$work/manual_2v2_replay.json" "$samples/manual_2v2_replay.json" ||
  { echo "FAIL: sample/battles/manual_2v2_replay.json is stale: record it again (see the README)"; failed=1; }

expect 2 "--cast needs a battle of a manual type" run "$samples/close_in_2v2.json" --cast 1001@10
expect 2 "--cast expects HERO@FRAME" run "$work/manual.json" --cast 1001
expect 2 "--cast expects HERO@FRAME" run "$work/manual.json" --cast 1001@0
expect 2 "--cast 4242@10: no hero with config id 4242 on the field" run "$work/manual.json" --cast 4242@10
sed 's/"configID": 1002/"configID": 1001/' "$work/manual.json" >"$work/twins.json"
expect 2 "twins.json: two heroes with config id 1001" run "$work/twins.json" --cast 1001@10
expect 2 "no replay file given" replay
expect 2 "--seed applies to run" replay "$work/apart.json" --seed 3
expect 2 "--record applies to run" replay "$work/apart.json" --record "$work/x.json"
expect 2 "cannot write the replay file" run "$work/manual.json" --record "$work/no/such/dir/r.json"
# Malformed replay files name the field.
bad_replay() {
  sed "$2" "$work/apart.json" >"$work/$1.json"
  expect 2 "$work/$1.json: $3" replay "$work/$1.json"
}
bad_replay r_frame '0,/"frame": 120/s//"frame": 0/' 'rageSkillCastInfos[0].frame: expected a whole number from 1'
bad_replay r_hero '0,/"heroID": 1001/s//"heroID": 4242/' 'recorded hero 4242 is not on the field'
bad_replay r_flag '0,/"isIgnoreHaveTargets": true/s//"isIgnoreHaveTargets": 1/' 'rageSkillCastInfos[0].isIgnoreHaveTargets: expected true or false'
bad_replay r_seed 's/^ "seed": 7,/ "seed": "7",/' 'seed: expected a whole number'
bad_replay r_key 's/^ "seed": 7,/ "seed": 7, "speed": 2,/' 'speed: expected no such field'
bad_replay r_setup 's/"type": "Rpg"/"type": "Duel"/' 'setup: battle.type: expected a battle type'
bad_replay r_json 's/^ "seed": 7,/ "seed": 7,,/' '(top): expected a JSON document'
sed 's/"configID": 1002/"configID": 1001/' "$work/apart.json" >"$work/r_twins.json"
expect 2 "two heroes with config id 1001" replay "$work/r_twins.json"
expect 2 "r_missing.json: (top): expected a readable replay file" replay "$work/r_missing.json"
# gen: a generated set-up runs where it was written; bad options exit 2.
expect 0 "usage: battle-cli gen --units N" gen --help
expect 2 "--mix expects melee, ranged, buffs, siege or air" gen --units 10 --mix cavalry
expect 2 "--units is required" gen --mix melee
expect 2 "--units expects a number from 2 to 5000" gen --units 1 --mix melee
expect 2 "unknown option --size" gen --units 10 --mix melee --size 3
expect 2 "cannot find the sample trees and tables in $work/none" gen --units 10 --mix melee --samples "$work/none"
mkdir -p "$work/gen"
expect 0 "siege: gen writes no walls, stations or turrets yet" \
  gen --units 12 --mix siege --seed 4 --samples "$samples" --out "$work/gen/siege.json"
expect 0 '"seed":4' run "$work/gen/siege.json"
"$cli" gen --units 12 --mix siege --seed 4 --samples "$samples" --out "$work/gen/again.json" 2>/dev/null
cmp -s "$work/gen/siege.json" "$work/gen/again.json" || { echo "FAIL: gen wrote two files for one seed"; failed=1; }

exit $failed
