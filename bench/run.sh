#!/usr/bin/env bash
# Installs what the benchmarks need, builds the library and the benchmarks in Release into
# build/bench, runs them once and prints a table: name, ns/op, ratio to the reference of
# its group (the floor for parse/format, the bare platform call for the others), ratio to
# the fastest peer, heap allocations per call; then the local-time functions from 1 to 8
# threads against glibc and Abseil (bench/zones_table.py).
#   bench/run.sh [extra benchmark arguments, e.g. --benchmark_filter=parse]
# Warnings do not stop this build (the test builds use -Werror). BUILD_DIR overrides
# build/bench. The runs of all benchmarks are interleaved at random and repeated 9 times, so
# that a change of the machine's load hits all alike; the table takes the fastest run of
# each (load only adds time) and shows the median beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}

packages=(cmake g++ make python3 libgtest-dev libbenchmark-dev liberfa-dev libhowardhinnant-date-dev
  libabsl-dev tzdata)
bash "$root/scripts/install_packages.sh" "${packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTIMEPKG_WERROR=OFF \
  -DTIMEPKG_BUILD_BENCHMARKS=ON -DTIMEPKG_BUILD_TESTS=OFF -DTIMEPKG_BUILD_EXAMPLES=OFF \
  -DTIMEPKG_BUILD_TOOLS=OFF >&2
cmake --build "$build" -j"$(nproc)" --target timepkg_bench >&2

json="$build/bench.json"
"$build/bench/timepkg_bench" --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_out_format=json "--benchmark_out=$json" "$@" >&2
python3 "$here/table.py" "$json"
echo
python3 "$here/zones_table.py" "$json"
