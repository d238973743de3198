#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds the given presets (default: normal).  Usage: scripts/setup.sh [--packages | preset...]
# (--packages: install only, build nothing)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config git ca-certificates
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libprotobuf-dev protobuf-compiler libasio-dev libcurl4-openssl-dev nlohmann-json3-dev
  liblua5.4-dev libminizip-dev zlib1g-dev libpng-dev libpugixml-dev libssl-dev libcpp-httplib-dev
  libsndfile1-dev libjpeg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = --packages ] && exit 0
presets=("$@")
((${#presets[@]})) || presets=(normal)
jobs=$(nproc)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
