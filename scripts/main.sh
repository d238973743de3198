#!/usr/bin/env bash
# Sets up, builds and runs the client headless against local test peers: the configuration
# server, the CDN and the game server start on 127.0.0.1:8870, :8871 and :8880; the client walks
# the start-up to the game scene, where the sample scripts log in to the game server of the
# server list and enter its scene; the client stops after 20 s and the peers stop with it. Extra
# arguments go to game-client instead (for example --stay --seconds 60, or --data-dir DIR);
# a leading --scenario F.json runs the game server on that script
# (tools/gameserver/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal
scenario=()
if [ "${1:-}" = "--scenario" ]; then scenario=(--scenario "${2:?--scenario needs a file}"); shift 2; fi
if [ $# -eq 0 ]; then set -- --stay --seconds 20; fi
exec bash tools/configserver/run_local.sh build/normal --ports 8870,8871,8880 "${scenario[@]}" \
  --data-dir build/client-data "$@"
