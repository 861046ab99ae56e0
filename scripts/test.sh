#!/usr/bin/env bash
# Builds and runs the whole test suite:
#   1. the optimised build (g++, warnings as errors) and its tests;
#   2. the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, and under
#      ThreadSanitizer;
#   3. the library built with clang, warnings as errors;
#   4. every fuzz target briefly, replaying its corpus;
#   5. clang-tidy on src/;
#   6. install into a temporary prefix and build two out-of-tree clients; the Debian
#      package and its file list; the Python package installed by CMake and by pip.
# The tests labelled "long" (the full 2^32 round trip) are left out: ctest --preset long.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang clang-tidy libclang-rt-14-dev pkg-config
jobs=$(nproc)
for preset in default asan tsan; do
  echo "== preset $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done

echo "== library with clang, warnings as errors"
cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTIMEPKG_WERROR=ON -DTIMEPKG_BUILD_TESTS=OFF
cmake --build build/clang -j"$jobs"

echo "== fuzzing"
bash scripts/fuzz_ci.sh

echo "== clang-tidy"
bash scripts/tidy.sh

echo "== installed clients and package"
bash scripts/check_consumers.sh
bash scripts/check_package.sh
bash scripts/check_python.sh
