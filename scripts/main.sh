#!/usr/bin/env bash
# Sets up, builds and runs the client headless against local test peers.
# Extra arguments go to game-client (for example --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal
if [ $# -eq 0 ]; then set -- --seconds 10; fi
exec build/normal/apps/game-client/game-client "$@"
