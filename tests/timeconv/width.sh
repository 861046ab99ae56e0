#!/usr/bin/env bash
# --help, --list, the manual page (rendered for an 80-column terminal) and the explanations
# fit 80 columns.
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
# Explanations in zones of long names and abbreviations, with a row that has no value
# (a year the four-digit forms cannot write) and a local reading named in the heading.
for zone in Europe/Berlin America/Argentina/ComodRivadavia America/North_Dakota/New_Salem; do
  TZ=$zone "$timeconv" 495c077f 20050503160509 now >"$work/explain"
  fits "explanation in $zone" "$work/explain"
  TZ=$zone "$timeconv" --from unix -- -62135596800 >"$work/explain"
  fits "explanation of year 1 in $zone" "$work/explain"
done
# groff's own warnings (a table too wide, a bad request) count as failures too.
LC_ALL=C groff -t -man -Tascii -rLL=80n -ww -P-bcou "$manual" >"$work/manual" 2>"$work/warnings"
fits "manual page" "$work/manual"
if [[ -s $work/warnings ]]; then
  failures=$((failures + 1))
  echo "FAIL: groff warnings on the manual page"
  head -10 "$work/warnings"
fi

[[ $failures -eq 0 ]]
