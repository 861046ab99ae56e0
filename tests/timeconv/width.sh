#!/usr/bin/env bash
# --help, --list and the manual page, rendered for an 80-column terminal, fit it.
#
#   width.sh TIMECONV MANUAL_PAGE
set -u
timeconv=$1
manual=$2
failures=0

# fits LABEL FILE: every line of FILE is at most 80 characters long.
fits() {
  local label=$1 file=$2 long
  long=$(awk 'length($0) > 80 { printf "%d: %s\n", length($0), $0 }' "$file")
  if [[ ! -s $file || -n $long ]]; then
    failures=$((failures + 1))
    echo "FAIL: $label"
    [[ -s $file ]] || echo "  no output"
    printf '%s\n' "$long" | head -10
  else
    echo "ok: $label"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$timeconv" --help >"$work/help"
fits "--help" "$work/help"
"$timeconv" --list >"$work/list"
fits "--list" "$work/list"
# groff's own warnings (a table too wide, a bad request) count as failures too.
LC_ALL=C groff -t -man -Tascii -rLL=80n -ww -P-bcou "$manual" >"$work/manual" 2>"$work/warnings"
fits "manual page" "$work/manual"
if [[ -s $work/warnings ]]; then
  failures=$((failures + 1))
  echo "FAIL: groff warnings on the manual page"
  head -10 "$work/warnings"
fi

[[ $failures -eq 0 ]]
