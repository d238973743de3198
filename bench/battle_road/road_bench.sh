#!/usr/bin/env bash
# The deployment road at steady state, at speed 4 on the stepped clock: the main thread's frame
# time and allocations per frame while the battle runs (from logic frame 90, its views, bars
# and texts made, to its end), against the same scene stepped without the battle in the same
# run (300 frames once the battle is gone). Target: 0 allocations per frame before the
# battle's last one (that frame, its result record and end-of-battle paths, is reported
# apart); the time ratio is reported. Run it pinned:
#
#   taskset -c 3 bash bench/battle_road/road_bench.sh build/bench
#
# (any build directory with apps/game-client/game-client-alloc: the bench preset, or normal).
set -euo pipefail
build=${1:?usage: road_bench.sh BUILD_DIR}
src=$(cd "$(dirname "$0")/../.." && pwd)
client="$build/apps/game-client/game-client-alloc"
[ -x "$client" ] || { echo "road_bench.sh: build $client first" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for run in 1 2 3; do
  "$client" --offline --sample deploy=1 --seed 7 --clock stepped --speed 4 --input "$src/sample/input/deploy.json" \
    --data-dir "$data" 2>&1 >/dev/null | grep -E '^\[game-client\] (frame allocations|without the battle)' |
    sed "s/^/run $run: /"
done
