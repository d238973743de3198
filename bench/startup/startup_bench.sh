#!/usr/bin/env bash
# Start-up benchmark against local peers: a cold start (a 64 MiB package to download) to the
# game-scene load request, with wall time and peak memory, then five warm starts (nothing to
# download, frames unpaced with --fps 0) beside five runs of `game-client --frames 1` (the
# process floor); medians reported. Target: a warm start within 3x the process floor.
#   bash bench/startup/startup_bench.sh [BUILD_DIR (default build/normal)] [MIB (default 64)]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/normal}
mib=${2:-64}
client="$build/apps/game-client/game-client"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
"$build/tools/packer/packer" site sample/peers "$work/site" --cdn-node 'local$127.0.0.1:8873' \
  --config-host 127.0.0.1:8872 --filler-mib "$mib" >/dev/null
"$build/tools/configserver/config-server" --root "$work/site/config" --port 8872 --port-file "$work/c.port" >/dev/null &
pids+=($!)
"$build/tools/cdn/cdn-server" --root "$work/site/cdn" --port 8873 --port-file "$work/d.port" >/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/c.port" ] && [ -s "$work/d.port" ] && break; sleep 0.1; done

now_ms() { date +%s%3N; }
run() {  # prints wall milliseconds and peak KiB
  local t0 t1
  t0=$(now_ms)
  /usr/bin/env time -f "%M" -o "$work/mem" "$client" --config-server 127.0.0.1:8872 --data-dir "$work/data" \
    --seconds 120 "$@" > "$work/out.log" 2>&1 || [ "${1:-}" = "--frames" ] || { cat "$work/out.log" >&2; exit 1; }
  t1=$(now_ms)
  echo "$((t1 - t0)) $(cat "$work/mem")"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

read -r cold mem < <(run)
grep -q "Start-up done" "$work/out.log" || { cat "$work/out.log"; exit 1; }
echo "cold start (${mib} MiB package): ${cold} ms, peak ${mem} KiB"
warm=(); floor=()
for _ in 1 2 3 4 5; do
  read -r t m < <(run --fps 0); warm+=("$t")
  grep -q "Downloading" "$work/out.log" && { echo "warm start downloaded"; exit 1; }
  read -r t m < <(run --frames 1); floor+=("$t")
done
w=$(printf '%s\n' "${warm[@]}" | median)
f=$(printf '%s\n' "${floor[@]}" | median)
echo "warm start: median ${w} ms of 5 (runs: ${warm[*]}); process floor (--frames 1): median ${f} ms"
awk -v w="$w" -v f="$f" 'BEGIN { r = w / f; printf "warm start / floor: %.2fx (target <= 3x): %s\n", r, r <= 3 ? "met" : "missed" }'
