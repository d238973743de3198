#!/usr/bin/env bash
# Starts the local peers (configuration server, CDN and game server on 127.0.0.1, each on any
# free port unless --ports names them), builds the tree they serve from sample/peers with their
# addresses filled in ("packer site"), runs game-client against them and stops the peers when
# the client exits.
#   run_local.sh BUILD_DIR [--ports CONFIG,CDN,GAME] [--scenario F.json] [--expect REGEX]...
#                          [--expect-not REGEX]... [--expect-server REGEX]... [client arguments...]
#   run_local.sh BUILD_DIR [--ports ...] --check --data-dir DIR
#                          (runs over a fresh DIR: the first downloads, the second downloads
#                           nothing, the third stays and logs in to the game server)
# --scenario runs the game server on that script (tools/gameserver/README.md) instead of its
# standard flow. A peer that cannot start (a port in use) stops the run at once with its reason.
# --expect REGEX (and --expect-not REGEX), repeatable: after the client exits, its output must
# hold lines matching the --expect patterns (grep -E) in the order given, and no line matching
# an --expect-not one; the game server's output, lines matching the --expect-server patterns in
# their order (a scenario's met expectations, say); otherwise the run fails, showing the output.
# Such a run needs --data-dir and empties it first, as --check does.
set -euo pipefail
build=${1:?usage: run_local.sh BUILD_DIR [--ports CONFIG,CDN,GAME] [--scenario F.json] [--check] [--expect REGEX]... [client arguments...]}
shift
src=$(cd "$(dirname "$0")/../.." && pwd)
ports="0,0,0"
scenario=()
check=0
expect=()
expect_not=()
expect_server=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ports) ports=${2:?--ports needs CONFIG,CDN,GAME}; shift 2 ;;
    --scenario) scenario=(--scenario "${2:?--scenario needs a file}"); shift 2 ;;
    --check) check=1; shift ;;
    --expect) expect+=("${2:?--expect needs a pattern}"); shift 2 ;;
    --expect-not) expect_not+=("${2:?--expect-not needs a pattern}"); shift 2 ;;
    --expect-server) expect_server+=("${2:?--expect-server needs a pattern}"); shift 2 ;;
    *) break ;;
  esac
done
IFS=, read -r config_port cdn_port game_port <<< "$ports"
client="$build/apps/game-client/game-client"
packer="$build/tools/packer/packer"
[ -x "$client" ] && [ -x "$packer" ] || { echo "run_local.sh: build first ($client, $packer)" >&2; exit 1; }

pids=()
tmp=$(mktemp -d)
stop_peers() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap stop_peers EXIT
site="$tmp/site"
mkdir -p "$site/config" "$site/cdn"
names=(config cdn game)
"$build/tools/configserver/config-server" --root "$site/config" --port "$config_port" --port-file "$tmp/config.port" \
  > "$tmp/config.out" 2>&1 &
pids+=($!)
"$build/tools/cdn/cdn-server" --root "$site/cdn" --port "$cdn_port" --port-file "$tmp/cdn.port" > "$tmp/cdn.out" 2>&1 &
pids+=($!)
# The game server's lines also go to the console: its errors, and with a scenario what it
# received and sent.
verbosity=(-q)
[ ${#scenario[@]} -gt 0 ] && verbosity=()
"$build/tools/gameserver/game-server" --port "$game_port" --port-file "$tmp/game.port" "${verbosity[@]}" "${scenario[@]}" \
  > >(tee "$tmp/game.out" | sed -u 's/^/[game-server] /') 2>&1 &
pids+=($!)
# Waits for every port file; a peer that exits meanwhile ends the run with what it said.
for _ in $(seq 1 200); do
  up=0
  for k in 0 1 2; do
    n=${names[$k]}
    if [ -s "$tmp/$n.port" ]; then up=$((up + 1)); continue; fi
    if ! kill -0 "${pids[$k]}" 2>/dev/null; then
      echo "run_local.sh: the $n peer did not start:" >&2
      cat "$tmp/$n.out" >&2
      exit 1
    fi
  done
  [ $up -eq 3 ] && break
  sleep 0.05
done
[ $up -eq 3 ] || { echo "run_local.sh: the peers did not start within 10 s" >&2; cat "$tmp"/*.out >&2; exit 1; }
config="127.0.0.1:$(cat "$tmp/config.port")"
cdn="127.0.0.1:$(cat "$tmp/cdn.port")"
game="127.0.0.1:$(cat "$tmp/game.port")"
"$packer" site "$src/sample/peers" "$site" --cdn-node "local\$$cdn" --config-host "$config" --game-server "$game" \
  > "$tmp/site.out" 2>&1 || { cat "$tmp/site.out" >&2; exit 1; }
echo "run_local.sh: configuration server $config, CDN $cdn, game server $game"
show_peers() { for n in "${names[@]}"; do sed "s/^/[$n peer] /" "$tmp/$n.out"; done; }

if [ $check -eq 0 ]; then
  set +e
  if [ ${#expect[@]} -eq 0 ] && [ ${#expect_not[@]} -eq 0 ] && [ ${#expect_server[@]} -eq 0 ]; then
    "$client" --config-server "$config" "$@"
    exit $?
  fi
  # Over a fresh data directory: a server list kept from an earlier run names its old ports.
  data=""
  for ((i = 1; i <= $#; i++)); do [ "${!i}" = "--data-dir" ] && { j=$((i + 1)); data=${!j}; }; done
  [ -n "$data" ] || { echo "run_local.sh: --expect needs --data-dir" >&2; exit 2; }
  rm -rf "$data"
  "$client" --config-server "$config" "$@" > "$tmp/run.log" 2>&1
  rc=$?
  bad=0
  at=0  # each expected line comes after the one before it
  for e in "${expect[@]}"; do
    n=$(tail -n +$((at + 1)) "$tmp/run.log" | grep -nE -m1 -- "$e" | cut -d: -f1)
    if [ -z "$n" ]; then echo "run_local.sh: no line after line $at matches: $e"; bad=1; break; fi
    at=$((at + n))
  done
  for e in "${expect_not[@]}"; do
    grep -Eq -- "$e" "$tmp/run.log" && { echo "run_local.sh: a line matches: $e"; bad=1; }
  done
  at=0
  for e in "${expect_server[@]}"; do
    n=$(tail -n +$((at + 1)) "$tmp/game.out" | grep -nE -m1 -- "$e" | cut -d: -f1)
    if [ -z "$n" ]; then echo "run_local.sh: no game server line after line $at matches: $e"; bad=1; break; fi
    at=$((at + n))
  done
  if [ $rc -ne 0 ] || [ $bad -ne 0 ]; then
    echo "run_local.sh: the client exited with $rc"
    cat "$tmp/run.log"
    show_peers
    exit 1
  fi
  echo "run_local.sh: the client's output holds every expected line"
  exit 0
fi

# --check: the first run downloads and reaches the game scene, the second downloads nothing, the
# third stays until the scripts have entered the game server's scene.
data=""
for ((i = 1; i <= $#; i++)); do [ "${!i}" = "--data-dir" ] && { j=$((i + 1)); data=${!j}; }; done
[ -n "$data" ] || { echo "run_local.sh: --check needs --data-dir" >&2; exit 2; }
rm -rf "$data"
"$client" --config-server "$config" --seconds 60 "$@" > "$tmp/run1.log" 2>&1 || { cat "$tmp/run1.log"; exit 1; }
"$client" --config-server "$config" --seconds 60 "$@" > "$tmp/run2.log" 2>&1 || { cat "$tmp/run2.log"; exit 1; }
"$client" --config-server "$config" --stay --seconds 8 "$@" > "$tmp/run3.log" 2>&1 || { cat "$tmp/run3.log"; exit 1; }
fail() {
  echo "run_local.sh: $1"
  for n in 1 2 3; do echo "--- run $n"; cat "$tmp/run$n.log"; done
  show_peers
  exit 1
}
grep -q "Start-up done" "$tmp/run1.log" || fail "the first run did not reach the game scene"
grep -q "Mounted base.pkg" "$tmp/run1.log" || fail "the first run mounted no downloaded package"
grep -q "Start-up done" "$tmp/run2.log" || fail "the second run did not reach the game scene"
grep -q "Downloading" "$tmp/run2.log" && fail "the second run downloaded"
grep -q "scene entered: main player" "$tmp/run3.log" || fail "the third run did not enter the game server's scene"
# The scripts fight the sample battle melee_5v5 on the inline driver once in the scene.
grep -q "\[MainRoot\] sample battle melee_5v5: Win after 566 frames, hash 6aba821077352159" "$tmp/run3.log" ||
  fail "the scripts did not fight the sample battle melee_5v5 (or it did not give its pinned outcome)"
# The main player wears its role row's model, the server's objects their "ModelName".
grep -q "\[BaseEntity\] 0 - [0-9]* created with model player" "$tmp/run3.log" || fail "the main player got no entity with its model"
grep -q "\[BaseEntity\] 2001001 - 9001 created with model 2001001" "$tmp/run3.log" || fail "the guard got no entity with its model"
# After login the scripts read the tables through their bindings.
grep -q "\[MainRoot\] Role row 1: skeleton player, level 1" "$tmp/run3.log" || fail "the scripts did not read the main player's role row"
grep -q "\[MainRoot\] Hero row 1001: Aldric, quality 4, star 3" "$tmp/run3.log" || fail "the scripts did not read the hero row"
for b in "101: Castle (CastleBuilding)" "102: Barracks (BarracksBuilding)" "103: Farm (FarmBuilding)"; do
  grep -qF "[MainRoot] Building $b" "$tmp/run3.log" || fail "the scripts did not list the building $b"
done
grep -q "\[MainRoot\] Building 104" "$tmp/run3.log" && fail "the scripts listed more than three buildings"
grep -q "no parameter with hash 0" "$tmp/run3.log" && fail "the entities' animators were driven before the scripts set up the parameter names"
grep -q "^error: " "$tmp/run1.log" "$tmp/run2.log" "$tmp/run3.log" && fail "error lines"
echo "run_local.sh: the runs reached the game scene, the second downloaded nothing, the third entered the game server's scene and made its entities"
