#!/usr/bin/env bash
# Lines per second of timeconv's stream mode against GNU date -f, on the same instants.
#
#   bench/timeconv_vs_date.sh [TIMECONV]     (default: build/default/timeconv)
#
# Generates LINES (default 1000000) random instants of 1980-2037 with milliseconds, once as
# time strings YYYY.DDD:HH:MM:SS.sss and once in ISO form YYYY-MM-DDTHH:MM:SS.sssZ, then
# times, in one run and under TZ=UTC:
#   timeconv --from timestring --to julian   < time strings
#   timeconv --from timestring --to tpipe    < time strings
#   date -u -f ISO-FILE +%s
# checks that all three name the same instants, and prints lines/s and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
timeconv=${1:-build/default/timeconv}
lines=${LINES_TO_CONVERT:-1000000}
[[ -x $timeconv ]] || { echo "no timeconv at $timeconv (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

# The instants, computed in awk from random Unix seconds (days to civil date by the
# usual era arithmetic), so the inputs do not come from either program under test.
awk -v lines="$lines" -v dir="$work" 'BEGIN {
  srand(20050503)
  for (n = 0; n < lines; ++n) {
    t = 315532800 + int(rand() * 1830297600)        # 1980-01-01 .. 2037-12-31
    ms = int(rand() * 1000)
    days = int(t / 86400); s = t - days * 86400
    z = days + 719468; era = int(z / 146097); doe = z - era * 146097
    yoe = int((doe - int(doe / 1460) + int(doe / 36524) - int(doe / 146096)) / 365)
    doy0 = doe - (365 * yoe + int(yoe / 4) - int(yoe / 100))
    mp = int((5 * doy0 + 2) / 153)
    d = doy0 - int((153 * mp + 2) / 5) + 1
    m = mp < 10 ? mp + 3 : mp - 9
    y = yoe + era * 400 + (m <= 2 ? 1 : 0)
    leap = (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 1 : 0
    split("0 31 59 90 120 151 181 212 243 273 304 334", before, " ")
    yday = before[m] + d + (m > 2 ? leap : 0)
    hh = int(s / 3600); mi = int((s % 3600) / 60); ss = s % 60
    printf "%04d.%03d:%02d:%02d:%02d.%03d\n", y, yday, hh, mi, ss, ms > (dir "/timestrings")
    printf "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\n", y, m, d, hh, mi, ss, ms > (dir "/iso")
    printf "%04d%02d%02d%02d%02d%02d\n", y, m, d, hh, mi, ss > (dir "/stamps")
    printf "%d\n", t > (dir "/seconds")
  }
}'

now_ns() { date +%s%N; }
# run NAME COMMAND... (stdin and stdout redirected by the caller's arguments)
elapsed() {
  local start end
  start=$(now_ns)
  "$@"
  end=$(now_ns)
  echo $((end - start))
}

julian_ns=$(elapsed sh -c "'$timeconv' --from timestring --to julian <'$work/timestrings' >'$work/julian'")
tpipe_ns=$(elapsed sh -c "'$timeconv' --from timestring --to tpipe <'$work/timestrings' >'$work/tpipe'")
date_ns=$(elapsed sh -c "date -u -f '$work/iso' +%s >'$work/date'")

# Julian seconds - 210866760000 (Julian Date 2440587.5) are Unix seconds.
awk 'NR == FNR { want[FNR] = $1; next }
     { unix = int($1 - 210866760000); if (unix != want[FNR]) { bad++; if (bad < 4) print "julian line " FNR ": " $1 " is not " want[FNR] } }
     END { exit bad > 0 }' "$work/seconds" "$work/julian"
cmp -s "$work/seconds" "$work/date" || { echo "date -f disagrees with the generated seconds" >&2; exit 1; }
cmp -s "$work/stamps" "$work/tpipe" || { echo "timeconv --to tpipe disagrees with the generated stamps" >&2; exit 1; }

awk -v n="$lines" -v j="$julian_ns" -v t="$tpipe_ns" -v d="$date_ns" 'BEGIN {
  rj = n / (j / 1e9); rt = n / (t / 1e9); rd = n / (d / 1e9)
  printf "%d lines, TZ=UTC, all three outputs checked against the generated instants\n", n
  printf "  %-44s %8.3f s %12.0f lines/s\n", "timeconv --from timestring --to julian", j / 1e9, rj
  printf "  %-44s %8.3f s %12.0f lines/s\n", "timeconv --from timestring --to tpipe", t / 1e9, rt
  printf "  %-44s %8.3f s %12.0f lines/s\n", "date -u -f FILE +%s", d / 1e9, rd
  printf "  ratio --to julian / date: %.1f x\n", rj / rd
  printf "  ratio --to tpipe  / date: %.1f x\n", rt / rd
}'
