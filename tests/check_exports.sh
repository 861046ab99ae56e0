#!/usr/bin/env bash
# Compares the library's dynamic symbol table with the expected list (all files given
# after the library, one symbol a line). Any missing, extra or re-typed symbol fails.
set -euo pipefail
lib=$1; shift
expected=$(cat "$@" | sed '/^[[:space:]]*$/d; /^#/d' | sort -u)
# AddressSanitizer adds an __odr_asan marker for each exported variable.
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | grep -v '^__odr_asan' | sort -u)
if [ "$expected" != "$actual" ]; then
  echo "exported symbols differ from the expected list (< expected only, > exported only):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$actual" | wc -l) exported symbols, as expected"
