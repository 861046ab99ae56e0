#!/usr/bin/env bash
# Builds the Debian package and checks that it holds the library with its soname links,
# the headers, the CMake and pkg-config files, timeconv and its manual page, and the Python
# package in Debian's Python path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTIMEPKG_BUILD_TESTS=OFF \
  -DTIMEPKG_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
(cd "$work" && cpack -G DEB --config build/CPackConfig.cmake >/dev/null)
deb=$(ls "$work"/timepkg_*.deb)
listing=$(dpkg -c "$deb" | awk '{print $6}')
missing=0
for f in usr/bin/timeconv usr/include/timepkg/time_pkg.h usr/include/timepkg/time_utils_pkg.h \
    usr/lib/libtimepkg.so usr/lib/libtimepkg.so.1 usr/lib/libtimepkg.so.1.1.0 \
    usr/lib/pkgconfig/timepkg.pc usr/lib/cmake/timepkg/timepkgConfig.cmake \
    usr/lib/cmake/timepkg/timepkgConfigVersion.cmake usr/lib/cmake/timepkg/timepkgTargets.cmake \
    usr/share/man/man1/timeconv.1 usr/lib/python3/dist-packages/timepkg/__init__.py \
    usr/lib/python3/dist-packages/timepkg/dask.py usr/lib/python3/dist-packages/timepkg/py.typed \
    usr/lib/python3/dist-packages/timepkg/_core.pyi; do
  if ! grep -qx "\./$f" <<<"$listing"; then
    echo "missing from the package: /$f"
    missing=1
  fi
done
if ! grep -qE '^\./usr/lib/python3/dist-packages/timepkg/_core\.cpython-[0-9]+-.*\.so$' <<<"$listing"; then
  echo "missing from the package: the extension module /usr/lib/python3/dist-packages/timepkg/_core.*.so"
  missing=1
fi
[ "$missing" -eq 0 ] || exit 1
echo "package $(basename "$deb"): all expected files present"
