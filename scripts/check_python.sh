#!/usr/bin/env bash
# The Python package installed both ways, each imported from outside the checkout with
# nothing of the build tree in reach, and converting one value:
#   1. cmake --install into a temporary prefix (PREFIX/lib/python3/dist-packages);
#   2. pip install --no-build-isolation, offline, into a virtual environment that sees
#      Debian's numpy, which builds through CMake and carries the library in the package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh python3-venv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected="2005-05-03T14:05:09.250Z"
check() {
  local name=$1 out
  shift
  out=$(cd "$work" && env -i PATH=/usr/bin:/bin "$@" -c \
    'import timepkg; print(timepkg.convert("2005.123:14:05:09.250", "timestring", "iso8601"))')
  [ "$out" = "$expected" ] || { echo "$name: printed '$out', expected '$expected'"; exit 1; }
  echo "$name: ok ($out)"
}

cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTIMEPKG_BUILD_TESTS=OFF \
  -DTIMEPKG_BUILD_EXAMPLES=OFF -DTIMEPKG_BUILD_TOOLS=OFF -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null 2>&1
cmake --install "$work/build" >/dev/null
python=$(sed -n 's/^TIMEPKG_PYTHON:FILEPATH=//p' "$work/build/CMakeCache.txt")
check "cmake --install" env PYTHONPATH="$work/prefix/lib/python3/dist-packages" "$python"

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python3" -m pip install --quiet --no-build-isolation --no-index . >/dev/null
check "pip install" "$work/venv/bin/python3"
