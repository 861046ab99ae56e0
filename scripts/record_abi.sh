#!/usr/bin/env bash
# Records the ABI of a built libtimepkg.so (libabigail's abidw) into abi/libtimepkg.abi, or
# into OUT, so that the same library gives the same file on any machine: the exported
# interfaces only, no corpus, compilation-directory or source-location paths, and the
# translation units named relative to the checkout.
#   scripts/record_abi.sh LIB [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib=$1
out=${2:-$root/abi/libtimepkg.abi}
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --exported-interfaces-only \
  --drop-undefined-syms --out-file "$out" "$lib"
sed -i "s|path='$root/|path='|g" "$out"
