#!/usr/bin/env bash
# Compares the built library's ABI with the checked-in baseline. Added functions are
# fine; a removed or changed symbol or a changed type fails.
# To change the ABI on purpose: abidw --no-corpus-path --out-file abi/libtimepkg.abi LIB
set -euo pipefail
lib=$1 baseline=$2
if ! command -v abidiff >/dev/null; then
  echo "abidiff not found (Debian package abigail-tools)"
  exit 1
fi
status=0
abidiff --no-added-syms "$baseline" "$lib" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the library's ABI differs from $baseline (abidiff status $status)"
  exit 1
fi
echo "ABI matches $baseline"
