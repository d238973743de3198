#!/usr/bin/env bash
# Builds a sample CDN tree of patches and a package with a signed patch list, ready for
# cdn-server:   bash tools/packer/sample_cdn.sh OUT [APP_VERSION] [LOCALE]
# then:         build/normal/tools/cdn/cdn-server --root OUT/cdn
# The development signing key is written to OUT/keys (dev.pem private, dev.pub public); give
# dev.pub to the updater as its patch-signing key.
set -euo pipefail
out=${1:?usage: sample_cdn.sh OUT [APP_VERSION] [LOCALE]}
version=${2:-0.1.0}
locale=${3:-en}
here=$(cd "$(dirname "$0")/../.." && pwd)
packer=${PACKER:-$here/build/normal/tools/packer/packer}
[ -x "$packer" ] || { echo "sample_cdn.sh: build the packer first ($packer)" >&2; exit 1; }

res="$out/cdn/res/$version/$locale"
work="$out/work"
rm -rf "$res" "$work"
mkdir -p "$res" "$work" "$out/keys"

# A few asset files per archive: the package holds the base; a fresh device takes the full
# patch 0_4, a device installed at 2 takes the increments 3 and 4.
mk() { mkdir -p "$work/$1/assets"; printf '%s\n' "$2" > "$work/$1/assets/$3"; }
mk main "base content" readme.txt
head -c 3000000 /dev/urandom > "$work/main/assets/big.bin"
mk 0_2 "full patch at version 2" patch.txt
mk 3 "increment 3" patch.txt
mk 4 "increment 4" patch.txt
mk 0_4 "full patch at version 4" patch.txt
for a in main 0_2 3 4 0_4; do "$packer" archive "$work/$a" "$res/$a.pkg" >/dev/null; done

[ -f "$out/keys/dev.pem" ] || "$packer" keygen "$out/keys/dev.pem" "$out/keys/dev.pub" >/dev/null
"$packer" patchlist "$res" --max-version 4 --package main.pkg --sign "$out/keys/dev.pem"
rm -rf "$work"
echo "sample CDN in $out/cdn (resource path /res/, application $version, locale $locale)"
