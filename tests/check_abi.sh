#!/usr/bin/env bash
# Compares the built library's ABI with the checked-in baseline. Added functions are
# fine; a removed or changed symbol or a changed type fails. The baseline must hold on any
# machine: recorded again from the same library it is the same file, and it names no path
# of the machine it was recorded on.
# To change the ABI on purpose: scripts/record_abi.sh LIB
set -euo pipefail
lib=$1 baseline=$2
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v abidiff >/dev/null; then
  echo "abidiff not found (Debian package abigail-tools)"
  exit 1
fi
if grep -nE "(path|comp-dir-path|filepath)='/" "$baseline"; then
  echo "$baseline names absolute paths (above): record it with scripts/record_abi.sh"
  exit 1
fi
status=0
abidiff --no-added-syms "$baseline" "$lib" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the library's ABI differs from $baseline (abidiff status $status)"
  exit 1
fi
# The recording itself is reproducible: this library, recorded here, gives a file whose
# ABI equals the baseline's and that names no path either.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/record_abi.sh" "$lib" "$work/again.abi"
if grep -qE "(path|comp-dir-path|filepath)='/" "$work/again.abi"; then
  echo "a recording made here names absolute paths"
  exit 1
fi
abidiff --no-added-syms "$baseline" "$work/again.abi" >/dev/null || {
  echo "the library recorded here differs from $baseline"
  exit 1
}
echo "ABI matches $baseline"
