#!/usr/bin/env bash
# CI's fuzz step: builds the libFuzzer targets (fuzz/run.sh installs clang where missing),
# replays every seed and past finding of fuzz/corpus/, and fuzzes each target briefly.
# The time per target is chosen so that the fuzzing itself takes about two minutes on any
# number of cores, keeping the whole step well under five.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=$(ls fuzz/*_*.cpp | wc -l)
cores=$(nproc)
jobs=$(( cores / 2 > 6 ? 6 : (cores / 2 < 1 ? 1 : cores / 2) ))
budget=120
seconds=$(( budget * jobs / targets ))
[ "$seconds" -lt 5 ] && seconds=5
[ "$seconds" -gt 30 ] && seconds=30
TIMEPKG_FUZZ_JOBS=$jobs exec bash fuzz/run.sh "$seconds"
