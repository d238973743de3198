#!/usr/bin/env bash
# Builds from the battle simulation sources with g++ and clang at -O0 and -O2, all under UBSan
# (any undefined behaviour aborts), and runs the four programs.
#   objects:  compiles the libraries (simulation, grid path finder, tree runtime, headless
#             battle) once per build; the other modes link against these objects.
#   hash:     fixhash; all four must print one hash (and the pinned one, when given).
#   movehash: movehash (with the grid path finder); the same.
#   suite:    the battle_sim unit tests; all four must pass.
#   battle:   battle-cli; every battle of the expected files must give its pinned hash in all
#             four (apps/battle-cli/check_expected.sh).
#
# Usage: four_builds.sh objects <source-root> <work-dir> <g++> <clang++>
#        four_builds.sh hash|movehash|suite <source-root> <work-dir> <g++> <clang++> [expected-hash]
#        four_builds.sh battle <source-root> <work-dir> <g++> <clang++> <expected.json>...
# FOUR_BUILDS_JOBS caps the parallel compilations (4 by default).
set -euo pipefail
mode=$1 root=$2 work=$3 gxx=$4 clangxx=$5 expected=${6:-}
expected_files=("${@:6}")
mkdir -p "$work"
# One flag set for every translation unit, so the library objects serve every mode.
flags=(-std=c++20 -Wall -Wextra -Werror -ffp-contract=off -pthread
       -fsanitize=undefined,float-cast-overflow -fno-sanitize-recover=all)
for lib in battle/sim platform/astar platform/bt battle/headless; do
  flags+=(-I"$root/$lib/include" -I"$root/$lib/src")
done
names=(gcc-O0 gcc-O2 clang-O0 clang-O2)
compilers=("$gxx" "$gxx" "$clangxx" "$clangxx")
levels=(-O0 -O2 -O0 -O2)
jobs=${FOUR_BUILDS_JOBS:-4}

lib_sources() {
  find "$root/$1/src" -name '*.cpp' | sort
}

# Every translation unit of every build is one job, at most $jobs at a time.
# compile_all <object-dir-prefix> <source>...
compile_all() {
  local prefix=$1
  shift
  local failed=0 running=0 i src obj
  for i in 0 1 2 3; do
    rm -rf "$work/$prefix-${names[$i]}"
    mkdir -p "$work/$prefix-${names[$i]}"
    for src in "$@"; do
      obj=${src#"$root"/}
      obj="$work/$prefix-${names[$i]}/${obj//\//-}.o"
      (
        "${compilers[$i]}" "${levels[$i]}" "${flags[@]}" -c "$src" -o "$obj" >"$obj.log" 2>&1 || {
          echo "compiling $src for ${names[$i]} failed:"
          cat "$obj.log"
          exit 1
        }
      ) &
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
  return $failed
}

if [ "$mode" = objects ]; then
  for lib in battle/sim platform/astar platform/bt battle/headless; do
    mapfile -t sources < <(lib_sources "$lib")
    compile_all "obj-${lib//\//-}" "${sources[@]}"
  done
  echo "library objects built for all four builds"
  exit 0
fi

case $mode in
  hash) program=("$root/tools/fixhash/fixhash.cpp"); uses=(battle/sim); libs=() ;;
  movehash) program=("$root/tools/fixhash/movehash.cpp"); uses=(battle/sim platform/astar); libs=() ;;
  suite)
    program=("$root"/tests/battle_sim/*.cpp); uses=(battle/sim platform/astar)
    libs=(-lgtest -lgtest_main) ;;
  battle)
    program=("$root/apps/battle-cli/main.cpp" "$root/apps/battle-cli/no_tables.cpp")
    uses=(battle/sim platform/astar platform/bt battle/headless); libs=() ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
for lib in "${uses[@]}"; do
  [ -d "$work/obj-${lib//\//-}-${names[0]}" ] || {
    echo "no objects for $lib in $work: run the objects mode first"
    exit 1
  }
done
compile_all "$mode" "${program[@]}" || exit 1

failed=0
for i in 0 1 2 3; do
  objects=("$work/$mode-${names[$i]}"/*.o)
  for lib in "${uses[@]}"; do
    objects+=("$work/obj-${lib//\//-}-${names[$i]}"/*.o)
  done
  if ! "${compilers[$i]}" "${levels[$i]}" "${flags[@]}" "${objects[@]}" "${libs[@]}" \
      -o "$work/$mode-${names[$i]}/program" >"$work/link-$mode-${names[$i]}.log" 2>&1; then
    echo "link ${names[$i]} failed:"
    cat "$work/link-$mode-${names[$i]}.log"
    failed=1
  fi
done
((failed == 0)) || exit 1

# The four programs run side by side; their outputs are compared afterwards.
for i in 0 1 2 3; do
  case $mode in
    battle)
      (
        status=0
        for file in "${expected_files[@]}"; do
          bash "$root/apps/battle-cli/check_expected.sh" "$work/battle-${names[$i]}/program" "$file" \
            "${names[$i]}" || status=1
        done
        exit $status
      ) >"$work/battle-${names[$i]}.log" 2>&1 &
      ;;
    suite)
      "$work/suite-${names[$i]}/program" --gtest_shuffle --gtest_brief=1 >"$work/suite-${names[$i]}.log" 2>&1 &
      ;;
    *)
      "$work/$mode-${names[$i]}/program" >"$work/$mode-${names[$i]}.out" 2>"$work/$mode-${names[$i]}.log" &
      ;;
  esac
  pids[i]=$!
done
for i in 0 1 2 3; do
  status[i]=0
  wait "${pids[i]}" || status[i]=$?
done

if [ "$mode" = battle ]; then
  for i in 0 1 2 3; do
    cat "$work/battle-${names[$i]}.log"
    ((status[i] == 0)) || failed=1
  done
  ((failed == 0)) || exit 1
  echo "all four builds give the pinned hashes"
  exit 0
fi

first=""
for i in 0 1 2 3; do
  if [ "$mode" = suite ]; then
    if ((status[i] == 0)); then
      echo "${names[$i]}: $(tail -1 "$work/suite-${names[$i]}.log")"
    else
      echo "suite ${names[$i]} failed:"
      cat "$work/suite-${names[$i]}.log"
      failed=1
    fi
    continue
  fi
  if ((status[i] != 0)); then
    echo "${names[$i]} failed:"
    cat "$work/$mode-${names[$i]}.log"
    failed=1
    continue
  fi
  hash=$(cat "$work/$mode-${names[$i]}.out")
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
