#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) on the sources under src/ and python/src/; any
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang-tidy
build=build/tidy
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTIMEPKG_BUILD_TESTS=OFF >/dev/null
mapfile -t sources < <(git ls-files 'src/*.cpp' 'python/src/*.cpp')
status=0
for source in "${sources[@]}"; do
  clang-tidy --quiet -p "$build" "$source" 2>/dev/null || status=1
done
if [ "$status" -ne 0 ]; then
  echo "clang-tidy reported findings"
  exit 1
fi
echo "clang-tidy: no findings in ${#sources[@]} files"
