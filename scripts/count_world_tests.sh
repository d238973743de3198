#!/usr/bin/env bash
# Counts the test files of the game layers that build a whole world.
#
# Usage: scripts/count_world_tests.sh [--list] [TREE]
#   TREE defaults to the checkout this script lives in; --list prints the files too.
#
# Game-layer test folder: a folder under tests/ whose gc_test(...) links one of the
# libraries core, resources, net, objects, entities, tables, client_game, client_startup,
# ui, world, city or fx, and no battle_* library (the battle layers are counted apart).
# Fuzz folders have no gc_test and are left out.
#
# Test file: a *_test.cpp file of such a folder.
#
# Builds a whole world: the file, or a header it includes by a quoted path that resolves
# under tests/ (followed through further quoted includes), contains one of
#   WorldFixture                          the engine's world fixture, or one derived from it
#   World::Options                        the options a world is made from
#   engine::World NAME( / NAME; / NAME{   a world object
#   new engine::World / <engine::World>   a world on the heap or in a holder
#   GameContext NAME                      a whole client
set -euo pipefail

usage() { sed -n '4,5p' "$0" | sed 's/^# \{0,1\}//'; }

list=0 tree=""
while (($#)); do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --list) list=1 ;;
    -*) echo "count_world_tests.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [[ -z "$tree" ]] || { echo "count_world_tests.sh: one tree only" >&2; exit 2; }; tree="$1" ;;
  esac
  shift
done
tree="${tree:-$(cd "$(dirname "$0")/.." && pwd)}"
[[ -d "$tree/tests" ]] || { echo "count_world_tests.sh: $tree has no tests folder" >&2; exit 2; }
tests="$tree/tests"

game_libs='core|resources|net|objects|entities|tables|client_game|client_startup|ui|world|city|fx'
world_re='WorldFixture|World::Options|engine::World[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;]|new[[:space:]]+engine::World\b|<engine::World>|GameContext[[:space:]]+[a-z_][A-Za-z0-9_]*[[:space:]]*[({;]'

# The files a test file reads: itself and its quoted includes under tests/, transitively.
closure() {
  local -A seen=()
  local queue=("$1") f dir inc cand
  while ((${#queue[@]})); do
    f="${queue[0]}"; queue=("${queue[@]:1}")
    [[ -n "${seen[$f]:-}" ]] && continue
    seen[$f]=1
    printf '%s\n' "$f"
    dir="$(dirname "$f")"
    while IFS= read -r inc; do
      for cand in "$dir/$inc" "$tests/$inc"; do
        if [[ -f "$cand" ]]; then queue+=("$(realpath "$cand")"); break; fi
      done
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$f")
  done
}

folders=0 files=0 hits=0
found=()
for cm in "$tests"/*/CMakeLists.txt; do
  dir="$(dirname "$cm")"
  libs="$(tr '\n' ' ' < "$cm" | grep -oE 'gc_test\([^)]*\)' || true)"
  [[ -z "$libs" ]] && continue
  grep -qE "[[:space:]](${game_libs})([[:space:]]|\))" <<<"$libs" || continue
  grep -qE "[[:space:]]battle_[a-z]+" <<<"$libs" && continue
  folders=$((folders + 1))
  for t in "$dir"/*_test.cpp; do
    [[ -f "$t" ]] || continue
    files=$((files + 1))
    if closure "$(realpath "$t")" | xargs grep -lE "$world_re" >/dev/null 2>&1; then
      hits=$((hits + 1))
      found+=("${t#"$tree"/}")
    fi
  done
done

if ((list)); then printf '%s\n' "${found[@]}"; fi
echo "game-layer test folders: $folders, test files: $files, building a whole world: $hits"
