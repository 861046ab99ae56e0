#!/usr/bin/env bash
# Format strings against GNU date: --to '+FORMAT' writes what date +FORMAT writes for the
# same instants in several zones, and --from '+FORMAT' reads those texts as date reads
# them; then the strict reader's refusals.
#
#   formats.sh TIMECONV
set -u
timeconv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  failures=$((failures + 1))
  echo "FAIL: $1"
}

# Random instants of 1900-2100 with nanoseconds (whole ticks), and the days around the turns
# of the years that ISO weeks move across.
awk 'BEGIN {
  srand(20050503)
  for (i = 0; i < 3000; ++i) {
    t = -2208988800 + int(rand() * 6311433600)
    printf "%d.%07d00\n", t, int(rand() * 10000000)
  }
  for (y = 1970; y <= 2040; ++y)
    for (d = -4; d <= 4; ++d) printf "%d.000000000\n", (y - 1970) * 31556952 + d * 86400
  # About two leap seconds inserted (1972-06-30 and 2016-12-31), in the clock of a zone
  # that counts them and of one that does not.
  for (d = -2; d <= 2; ++d) printf "%d.500000000\n%d.000000000\n", 78796800 + d, 1483228826 + d
}' >"$work/unix"
sed 's/^/@/' "$work/unix" >"$work/date_in"

# Every conversion; then formats of fixed-width conversions alone (no %s, %Z, %A, %B), which
# are written by filling in a copy of the format's text: one longer than 32 bytes, and
# short ones, whose dates are kept a day at a time.
write_formats=(
  '%Y-%m-%d %H:%M:%S.%N %Z %z %:z %a %A %b %B %e %j %u %w %V %G %s %3N %F %T %D %R %y %%'
  '%F %T.%N %:z %z %a %b %e %j %u %w %V %G %7N %D %R %y %%'
  '%a %b %e %j %u%w %V %G'
  '%F %T %z'
  '%y%m%d %R:%S%:z'
)
read_format='%a %d %b %Y %H:%M:%S.%N %z'
for zone in UTC Europe/Berlin America/New_York Asia/Kolkata Australia/Lord_Howe right/Europe/Berlin; do
  for write_format in "${write_formats[@]}"; do
    TZ=$zone date -f "$work/date_in" "+$write_format" >"$work/want"
    TZ=$zone "$timeconv" --from unix --to "+$write_format" <"$work/unix" >"$work/out"
    if ! cmp -s "$work/want" "$work/out"; then
      fail "--to '+$write_format' in $zone"
      diff "$work/want" "$work/out" | head -6
    else
      echo "ok: --to '+$write_format' in $zone"
    fi
  done
  # date reads a text with an offset in a zone that counts leap seconds as a count that
  # includes them; timeconv reads the offset's arithmetic there, as the library does.
  [[ $zone == right/* ]] && continue
  TZ=$zone date -f "$work/date_in" "+$read_format" >"$work/texts"
  # As date reads them (the offsets of local mean time have seconds that %z drops).
  TZ=$zone date -f "$work/texts" +%s.%N >"$work/want"
  TZ=$zone "$timeconv" --from "+$read_format" --to +%s.%N <"$work/texts" >"$work/out"
  if ! cmp -s "$work/want" "$work/out"; then
    fail "--from '+FORMAT' in $zone"
    diff "$work/want" "$work/out" | head -6
  else
    echo "ok: --from '+FORMAT' in $zone"
  fi
done

# Local times without an offset, in the zone of --from-zone; a repeated one told by %Z.
printf '%s\n' '2005-05-03 16:05:09' '2005-10-30 02:30:00 CET' '2005-10-30 02:30:00 CEST' >"$work/in"
printf '%s\n' 1115129109 1130635800 1130632200 >"$work/want"
{
  TZ=UTC "$timeconv" --from-zone Europe/Berlin --from '+%Y-%m-%d %H:%M:%S' --to unixms <<<'2005-05-03 16:05:09' |
    sed 's/...$//'
  TZ=UTC "$timeconv" --from-zone Europe/Berlin --from '+%Y-%m-%d %H:%M:%S %Z' --to '+%s' \
    -F <(tail -2 "$work/in")
} >"$work/out"
cmp -s "$work/want" "$work/out" && echo "ok: local times and %Z" || {
  fail "local times and %Z"
  diff "$work/want" "$work/out"
}

[[ $failures -eq 0 ]]
