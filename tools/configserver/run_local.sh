#!/usr/bin/env bash
# Starts the local peers (configuration server on 127.0.0.1:8870, CDN on 127.0.0.1:8871, serving
# the tree that "packer site" built from sample/peers, and the game server of the server list on
# 127.0.0.1:8880), runs game-client against them and stops the peers when the client exits.
#   run_local.sh BUILD_DIR [client arguments...]
#   run_local.sh BUILD_DIR --check --data-dir DIR   (runs over a fresh DIR: the first downloads,
#                                                    the second downloads nothing, the third
#                                                    stays and logs in to the game server)
set -euo pipefail
build=${1:?usage: run_local.sh BUILD_DIR [--check] [client arguments...]}
shift
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
peers="$build/sample/peers"
client="$build/apps/game-client/game-client"
[ -d "$peers/config" ] && [ -x "$client" ] || { echo "run_local.sh: build first ($peers, $client)" >&2; exit 1; }

pids=()
stop_peers() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; }
trap stop_peers EXIT
tmp=$(mktemp -d)
"$build/tools/configserver/config-server" --root "$peers/config" --port 8870 --port-file "$tmp/config.port" &
pids+=($!)
"$build/tools/cdn/cdn-server" --root "$peers/cdn" --port 8871 --port-file "$tmp/cdn.port" &
pids+=($!)
"$build/tools/gameserver/game-server" --port 8880 --port-file "$tmp/game.port" -q &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$tmp/config.port" ] && [ -s "$tmp/cdn.port" ] && [ -s "$tmp/game.port" ] && break
  sleep 0.1
done
[ -s "$tmp/config.port" ] && [ -s "$tmp/cdn.port" ] && [ -s "$tmp/game.port" ] ||
  { echo "run_local.sh: the peers did not start" >&2; exit 1; }

if [ $check -eq 0 ]; then
  set +e
  "$client" --config-server 127.0.0.1:8870 "$@"
  rc=$?
  rm -rf "$tmp"
  exit $rc
fi

# --check: the first run downloads and reaches the game scene, the second downloads nothing, the
# third stays until the scripts have entered the game server's scene.
data=""
for ((i = 1; i <= $#; i++)); do [ "${!i}" = "--data-dir" ] && { j=$((i + 1)); data=${!j}; }; done
[ -n "$data" ] || { echo "run_local.sh: --check needs --data-dir" >&2; exit 2; }
rm -rf "$data"
"$client" --config-server 127.0.0.1:8870 --seconds 60 "$@" > "$tmp/run1.log" 2>&1 || { cat "$tmp/run1.log"; exit 1; }
"$client" --config-server 127.0.0.1:8870 --seconds 60 "$@" > "$tmp/run2.log" 2>&1 || { cat "$tmp/run2.log"; exit 1; }
"$client" --config-server 127.0.0.1:8870 --stay --seconds 8 "$@" > "$tmp/run3.log" 2>&1 || { cat "$tmp/run3.log"; exit 1; }
fail() {
  echo "run_local.sh: $1"
  for n in 1 2 3; do echo "--- run $n"; cat "$tmp/run$n.log"; done
  exit 1
}
grep -q "Start-up done" "$tmp/run1.log" || fail "the first run did not reach the game scene"
grep -q "Mounted base.pkg" "$tmp/run1.log" || fail "the first run mounted no downloaded package"
grep -q "Start-up done" "$tmp/run2.log" || fail "the second run did not reach the game scene"
grep -q "Downloading" "$tmp/run2.log" && fail "the second run downloaded"
grep -q "scene entered: main player" "$tmp/run3.log" || fail "the third run did not enter the game server's scene"
grep -q "^error: " "$tmp/run1.log" "$tmp/run2.log" "$tmp/run3.log" && fail "error lines"
rm -rf "$tmp"
echo "run_local.sh: the runs reached the game scene, the second downloaded nothing, the third entered the game server's scene"
