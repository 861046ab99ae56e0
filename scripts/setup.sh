#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where they are missing.
set -euo pipefail
packages=(cmake g++ make python3 libgtest-dev tzdata binutils faketime locales abigail-tools groff-base "$@")
# The Python package: its build (pybind11, numpy), its tests and pip's offline install.
packages+=(python3-dev python3-pybind11 python3-numpy python3-pandas python3-pytest python3-dask
  python3-distributed python3-hypothesis python3-setuptools python3-pip)
bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"

# A locale with a decimal comma, for the tests that check the library ignores it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8"
fi
