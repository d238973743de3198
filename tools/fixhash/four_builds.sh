#!/usr/bin/env bash
# Builds from the battle simulation sources with g++ and clang at -O0 and -O2, all under UBSan
# (any undefined behaviour aborts), and runs the four programs.
#   hash:     fixhash; all four must print one hash (and the pinned one, when given).
#   movehash: movehash (with the grid path finder); the same.
#   suite:    the battle_sim unit tests; all four must pass.
#   battle:   battle-cli; every battle of the expected file must give its pinned hash in all
#             four (apps/battle-cli/check_expected.sh).
#
# Usage: four_builds.sh hash|movehash|suite <source-root> <work-dir> <g++> <clang++> [expected-hash]
#        four_builds.sh battle <source-root> <work-dir> <g++> <clang++> <expected.json>
set -euo pipefail
mode=$1 root=$2 work=$3 gxx=$4 clangxx=$5 expected=${6:-}
mkdir -p "$work"
mapfile -t sources < <(find "$root/battle/sim/src" -name '*.cpp' | sort)
flags=(-std=c++20 -Wall -Wextra -Werror -ffp-contract=off
       -fsanitize=undefined,float-cast-overflow -fno-sanitize-recover=all
       -I"$root/battle/sim/include" -I"$root/battle/sim/src")
case $mode in
  hash) program=("$root/tools/fixhash/fixhash.cpp"); libs=() ;;
  movehash)
    program=("$root"/platform/astar/src/*.cpp "$root/tools/fixhash/movehash.cpp"); libs=()
    flags+=(-I"$root/platform/astar/include" -I"$root/platform/astar/src") ;;
  suite)
    program=("$root"/platform/astar/src/*.cpp "$root"/tests/battle_sim/*.cpp); libs=(-lgtest -lgtest_main -pthread)
    flags+=(-I"$root/platform/astar/include" -I"$root/platform/astar/src" -pthread) ;;
  battle)
    program=("$root"/battle/headless/src/*.cpp "$root"/platform/bt/src/*.cpp "$root"/platform/astar/src/*.cpp
             "$root/apps/battle-cli/main.cpp")
    flags+=(-I"$root/battle/headless/include" -I"$root/platform/bt/include" -I"$root/platform/bt/src"
            -I"$root/platform/astar/include" -I"$root/platform/astar/src" -pthread)
    libs=(-pthread) ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
names=(gcc-O0 gcc-O2 clang-O0 clang-O2)
compilers=("$gxx" "$gxx" "$clangxx" "$clangxx")
levels=(-O0 -O2 -O0 -O2)
jobs=${FOUR_BUILDS_JOBS:-4}

# Every translation unit of every build is one job, at most $jobs at a time.
compile() {
  local i=$1 src=$2
  local obj
  obj=${src#"$root"/}
  obj="$work/$mode-${names[$i]}.o/${obj//\//-}.o"
  "${compilers[$i]}" "${levels[$i]}" "${flags[@]}" -c "$src" -o "$obj" >"$obj.log" 2>&1 || {
    echo "compiling $src for ${names[$i]} failed:"
    cat "$obj.log"
    return 1
  }
}
failed=0
running=0
for i in 0 1 2 3; do
  rm -rf "$work/$mode-${names[$i]}.o"
  mkdir -p "$work/$mode-${names[$i]}.o"
  for src in "${sources[@]}" "${program[@]}"; do
    compile "$i" "$src" &
    running=$((running + 1))
    if ((running >= jobs)); then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
((failed == 0)) || exit 1

failed=0
for i in 0 1 2 3; do
  if ! "${compilers[$i]}" "${levels[$i]}" "${flags[@]}" "$work/$mode-${names[$i]}.o"/*.o "${libs[@]}" \
      -o "$work/$mode-${names[$i]}" >"$work/link-$mode-${names[$i]}.log" 2>&1; then
    echo "link ${names[$i]} failed:"
    cat "$work/link-$mode-${names[$i]}.log"
    failed=1
  fi
done
((failed == 0)) || exit 1

if [ "$mode" = battle ]; then
  for i in 0 1 2 3; do
    bash "$root/apps/battle-cli/check_expected.sh" "$work/battle-${names[$i]}" "$expected" "${names[$i]}" || failed=1
  done
  ((failed == 0)) || exit 1
  echo "all four builds give the pinned hashes"
  exit 0
fi

first=""
for i in 0 1 2 3; do
  if [ "$mode" = suite ]; then
    if "$work/suite-${names[$i]}" --gtest_shuffle --gtest_brief=1 >"$work/suite-${names[$i]}.log" 2>&1; then
      echo "${names[$i]}: $(tail -1 "$work/suite-${names[$i]}.log")"
    else
      echo "suite ${names[$i]} failed:"
      cat "$work/suite-${names[$i]}.log"
      failed=1
    fi
    continue
  fi
  hash=$("$work/$mode-${names[$i]}" 2>"$work/$mode-${names[$i]}.log")
  echo "${names[$i]}: $hash"
  if [ -z "$first" ]; then first=$hash; elif [ "$hash" != "$first" ]; then failed=1; fi
done
if ((failed)); then
  echo "the four builds disagree"
  exit 1
fi
if [ -n "$expected" ] && [ "$first" != "$expected" ]; then
  echo "hash $first differs from the pinned $expected: battle results would change"
  exit 1
fi
echo "all four builds agree"
