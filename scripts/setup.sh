#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where they are missing.
set -euo pipefail
packages=(cmake g++ make python3 libgtest-dev tzdata binutils faketime locales abigail-tools groff-base "$@")
bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"

# A locale with a decimal comma, for the tests that check the library ignores it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8"
fi
