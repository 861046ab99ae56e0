#!/usr/bin/env bash
# Every notation against every other through the binary: instants written in A (from
# quadwords), converted to B, and B's texts converted to B again give the same lines, one
# output line per input line. (tests/timeconv/test_notations.cpp checks the instants of
# every pair on many more instants, in process.)
#
#   pairs.sh TIMECONV
set -u
timeconv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# 1970, 2005-05-03 14:05:09.25, Berlin's changes of 2005 and the second before each, the
# first and last instants of the span, year 0 and the last half millisecond of 9999.
printf '%s\n' 35066983500351730 46218274592851730 46185835500351730 46185835490351730 \
  46373323500351730 46373323490351730 -9188305053354424078 9223372036854775807 \
  -586605208499648270 2569089991500346730 >"$work/quads"

names=$("$timeconv" --list | awk '{ print $1 " " $2 }')
readable=$(awk '$2 ~ /r/ { print $1 }' <<<"$names")
writable=$(awk '$2 ~ /w/ { print $1 }' <<<"$names")
durations="vmsdelta bbdelta seconds"
is_duration() { [[ " $durations " == *" $1 "* ]]; }

pairs=0
for zone in Europe/Berlin; do
  for a in $readable; do
    is_duration "$a" && continue
    TZ=$zone "$timeconv" --from quad --to "$a" <"$work/quads" >"$work/a" 2>/dev/null
    for b in $writable; do
      is_duration "$b" && continue
      TZ=$zone "$timeconv" --from "$a" --to "$b" <"$work/a" >"$work/b" 2>"$work/err_b"
      pairs=$((pairs + 1))
      problem=""
      [[ $(wc -l <"$work/b") == $(wc -l <"$work/quads") ]] || problem="not one line per input"
      if [[ -z $problem && " $readable " == *" $b "* ]]; then
        TZ=$zone "$timeconv" --from "$b" --to "$b" <"$work/b" >"$work/bb" 2>"$work/err_bb"
        cmp -s "$work/b" "$work/bb" || problem="its texts read back otherwise"
      fi
      grep -q 'Sanitizer\|runtime error' "$work/err_b" "$work/err_bb" 2>/dev/null && problem="sanitizer"
      if [[ -n $problem ]]; then
        failures=$((failures + 1))
        echo "FAIL: TZ=$zone $a -> $b: $problem"
        paste "$work/a" "$work/b" "$work/bb" 2>/dev/null | head -12
      fi
      rm -f "$work/bb" "$work/err_bb"
    done
  done
done
echo "$pairs pairs, $failures failed"
[[ $pairs -gt 500 && $failures -eq 0 ]]
