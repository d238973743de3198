#!/usr/bin/env bash
# Sets up, builds and runs the client headless against local test peers: the configuration
# server, the CDN and the game server start on 127.0.0.1:8870, :8871 and :8880, the client walks
# the start-up to the game scene, and the peers stop when it exits. Extra arguments go to game-client (for
# example --stay --seconds 20, or --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal
if [ $# -eq 0 ]; then set -- --seconds 60; fi
exec bash tools/configserver/run_local.sh build/normal --data-dir build/client-data "$@"
