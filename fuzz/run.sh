#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each of them for SECONDS seconds, several at a
# time, then prints per target the executions and the findings.
#
#   fuzz/run.sh SECONDS [TARGET...]      (no TARGET: every target)
#
# Environment:
#   TIMEPKG_FUZZ_JOBS   targets run at once (default: half the cores, at most 6)
#   TIMEPKG_FUZZ_BUILD  build directory (default: build-fuzz in the checkout)
#   TIMEPKG_FUZZ_TZ     zone the targets run in (default UTC; the checks that compute
#                       local time independently only apply in UTC)
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ (read only: new inputs
# go to <build>/corpus/<target>/); an input that breaks a check or trips a sanitizer is
# saved as <build>/findings/<target>/crash-* and makes the script exit with status 1.
# To replay one: <build>/<target> <file>.
set -euo pipefail

seconds=${1:?"usage: fuzz/run.sh SECONDS [TARGET...]"}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TIMEPKG_FUZZ_BUILD:-$root/build-fuzz}
cores=$(nproc)
default_jobs=$(( cores / 2 > 6 ? 6 : (cores / 2 < 1 ? 1 : cores / 2) ))
jobs=${TIMEPKG_FUZZ_JOBS:-$default_jobs}

# clang++ and its fuzzer runtime, from Debian's packages where missing.
fuzzer_runtime() {
  local dir
  dir=$(clang++ --print-runtime-dir 2>/dev/null) || return 1
  [ -e "$dir/libclang_rt.fuzzer-x86_64.a" ] || [ -e "$dir/libclang_rt.fuzzer.a" ]
}
if ! command -v clang++ >/dev/null 2>&1 || ! command -v cmake >/dev/null 2>&1 || ! fuzzer_runtime; then
  echo "installing clang, its fuzzer runtime and cmake"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq clang libclang-rt-dev cmake make >/dev/null
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$cores" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$build/targets.txt")
fi

export TIMEPKG_FUZZ_TZ=${TIMEPKG_FUZZ_TZ:-UTC}

run_target() {
  local target=$1 work=$build/corpus/$1 findings=$build/findings/$1 seeds=$root/fuzz/corpus/$1
  mkdir -p "$work" "$findings"
  local corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  local dict=()
  [ -f "$root/fuzz/time.dict" ] && dict=("-dict=$root/fuzz/time.dict")
  "$build/$target" "${corpora[@]}" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$build/$target.log" 2>&1 || true
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time (TZ=$TIMEPKG_FUZZ_TZ)"
running=0
for target in "${targets[@]}"; do
  [ -x "$build/$target" ] || { echo "no such target: $target" >&2; exit 2; }
  rm -rf "$build/findings/$target"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
printf '%-26s %14s %10s  %s\n' target executions findings notes
for target in "${targets[@]}"; do
  log=$build/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  mapfile -t found < <(find "$build/findings/$target" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -printf '%f\n')
  notes=""
  if [ ${#found[@]} -gt 0 ]; then
    status=1
    reason=$(grep -m1 -E '^\*\*\* invariant broken|^SUMMARY: |ERROR: libFuzzer' "$log" || true)
    notes="${found[*]} ${reason}"
  elif ! grep -q '^Done [0-9]* runs' "$log"; then
    status=1
    notes="did not finish: see $log"
  fi
  printf '%-26s %14s %10s  %s\n' "$target" "${runs:-?}" "${#found[@]}" "$notes"
done
exit "$status"
