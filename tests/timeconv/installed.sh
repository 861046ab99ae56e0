#!/usr/bin/env bash
# The installed timeconv starts from a prefix outside the system's library path, and from
# that prefix moved elsewhere, with nothing in the environment to find its library.
#
#   installed.sh CMAKE BUILD_DIR
set -u
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/log" 2>&1 || {
  cat "$work/log"
  exit 1
}
tool=$work/prefix/bin/timeconv
runpath=$(readelf -d "$tool" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
if [[ $runpath != '$ORIGIN/'* ]]; then
  failures=$((failures + 1))
  echo "FAIL: RUNPATH of the installed tool is '$runpath', not relative to \$ORIGIN"
else
  echo "ok: RUNPATH $runpath"
fi

# starts LABEL TOOL: runs with an empty environment (no LD_LIBRARY_PATH).
starts() {
  local out
  out=$(env -i TZ=UTC "$2" --to unix 2005.123 2>&1)
  if [[ $out != 1115078400.000 ]]; then
    failures=$((failures + 1))
    echo "FAIL: $1: $out"
  else
    echo "ok: $1"
  fi
}
starts "installed tool starts" "$tool"
mv "$work/prefix" "$work/moved"
starts "tool of a moved prefix starts" "$work/moved/bin/timeconv"

[[ $failures -eq 0 ]]
