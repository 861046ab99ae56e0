#!/usr/bin/env bash
# Installs the library into a temporary prefix and builds two out-of-tree clients against
# it, one with find_package and one with pkg-config, and a third that builds the library
# from its sources with add_subdirectory (GoogleTest hidden from it: a parent project must
# not need it); all must link, run and print the expected conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh pkg-config
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTIMEPKG_BUILD_TESTS=OFF \
  -DTIMEPKG_BUILD_EXAMPLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null

# The installed tool starts without help from the environment.
tool_out=$(env -i TZ=UTC "$prefix/bin/timeconv" --to julian 2005.123:14:05:09.250)
[ "$tool_out" = 211981889109.250 ] || { echo "installed timeconv printed '$tool_out'"; exit 1; }
echo "installed timeconv: ok ($tool_out)"

expected="211981889109.25 2005.123:14:05:09.250 60"
check() {
  local name=$1 out
  out=$("$2")
  if [ "$out" != "$expected" ]; then
    echo "$name client printed '$out', expected '$expected'"
    exit 1
  fi
  echo "$name client: ok ($out)"
}

cmake -S tests/consumers/find_package -B "$work/fp" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/fp" >/dev/null
LD_LIBRARY_PATH=$(dirname "$(find "$prefix" -name 'libtimepkg.so.1' | head -1)") check find_package "$work/fp/client"

libdir=$(dirname "$(find "$prefix" -name timepkg.pc | head -1)")
export PKG_CONFIG_PATH=$libdir
# shellcheck disable=SC2046
g++ -std=c++17 tests/consumers/client.cpp -o "$work/pc_client" $(pkg-config --cflags --libs timepkg) \
  -Wl,-rpath,"$(pkg-config --variable=libdir timepkg)"
check pkg-config "$work/pc_client"

# The header's templates and inline pieces in each language mode, with both compilers.
for cxx in g++ clang++; do
  for std in 17 20; do
    # shellcheck disable=SC2046
    "$cxx" -std=c++$std -Wall -Wextra -Wpedantic -Werror tests/consumers/header_pieces.cpp \
      -o "$work/pieces_${cxx}_$std" $(pkg-config --cflags --libs timepkg) \
      -Wl,-rpath,"$(pkg-config --variable=libdir timepkg)"
    pieces=$("$work/pieces_${cxx}_$std") || { echo "header pieces ($cxx, C++$std): printed '$pieces'"; exit 1; }
    echo "header pieces ($cxx, C++$std): ok"
  done
done

# GoogleTest made unfindable: the parent project must configure and build without it.
cmake -S tests/consumers/add_subdirectory -B "$work/sub" -DTIMEPKG_SOURCE_DIR="$PWD" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli >/dev/null
cmake --build "$work/sub" -j"$(nproc)" >/dev/null
for unwanted in test_core convert_example timepkg_bench; do
  if cmake --build "$work/sub" --target help | grep -qw "$unwanted"; then
    echo "add_subdirectory client: the parent project got $unwanted, which it did not ask for"
    exit 1
  fi
done
[ -x "$work/sub/timepkg/timeconv" ] || { echo "add_subdirectory client: timeconv was asked for but not built"; exit 1; }
check add_subdirectory "$work/sub/client"
