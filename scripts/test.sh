#!/usr/bin/env bash
# Sets up, builds and runs every test in the normal and the sanitizer build; both replay each
# fuzz target's corpus and a fixed run of seeded mutations. Then the tests labelled `threads`
# run under ThreadSanitizer: the tsan build makes only the programs those tests start.
# GC_FUZZ_SECONDS=N (N > 0) adds the fuzz build: each target under libFuzzer for N seconds
# (scripts/fuzz.sh does only that).
set -euo pipefail
cd "$(dirname "$0")/.."

# The builds side by side need more disk than some machines have. When space runs short, a
# finished build whose tests passed is removed before the next one starts.
free_gb() { df -Pk . | awk 'NR == 2 { print int($4 / 1048576) }'; }
make_room() {
  local done_dir=$1 need=$2 have
  have=$(free_gb)
  echo "scripts/test.sh: ${have} GB free before the next build"
  if [ "$have" -lt "$need" ] && [ -d "$done_dir" ]; then
    echo "scripts/test.sh: under the ${need} GB it may need: removing $done_dir (its tests passed)"
    rm -rf "$done_dir"
  fi
}

scripts/setup.sh normal
ctest --preset normal
make_room build/normal 40
scripts/setup.sh asan
ctest --preset asan
make_room build/asan 20
cmake --preset tsan >/dev/null
# A unit test is named after its program; battle-cli's and game-client's threaded runs start
# those programs.
mapfile -t tsan_targets < <(ctest --preset tsan -N | sed -n 's/^ *Test *#[0-9]*: //p' |
  sed 's/^battle_cli_.*/battle-cli/; s/^game_client_.*/game-client/' | sort -u)
cmake --build --preset tsan -j "$(nproc)" --target "${tsan_targets[@]}"
ctest --preset tsan
if [ "${GC_FUZZ_SECONDS:-0}" -gt 0 ]; then
  scripts/fuzz.sh "$GC_FUZZ_SECONDS"
fi
