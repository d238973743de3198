#!/usr/bin/env bash
# Sets up, builds and runs every test in the normal and the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh normal asan
ctest --preset normal
ctest --preset asan
