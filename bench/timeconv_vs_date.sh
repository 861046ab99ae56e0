#!/usr/bin/env bash
# Lines per second of timeconv's stream mode against its I/O floor and GNU date -f, on the
# same instants, for each pair of notations a pipeline converts.
#
#   bench/timeconv_vs_date.sh [TIMECONV]     (default: build/default/timeconv)
#
# Generates LINES_TO_CONVERT (default 4000000; runs long enough that the clock of the core
# has settled) random instants of 1980-2037 with milliseconds in every input notation (UTC forms in awk, the Europe/Berlin stamps in
# Python's zoneinfo, so that no input comes from a program under test), then runs, ROUNDS
# times (default 5) in turns so that a change of the machine's load hits all alike:
#   io_floor            reads the lines with timeconv's own reader and writes a fixed-width
#                       transformation of each with its writer (bench/io_floor.cpp): what
#                       the I/O alone allows
#   timeconv PAIR       for each pair below, under TZ=UTC or TZ=Europe/Berlin
#   date -f FILE        GNU date on the first DATE_LINES (default 1000000) of the same
#                       instants in ISO form, in each zone, and writing and reading
#                       '%Y-%m-%d %H:%M:%S', the peers of the format strings
#   dconv -S            dateutils' sed mode on log lines, the peer of timeconv -S
#   -j 8                a 4M-line file (-F) in 8 threads, against -j 1
# Each output is checked against the generated instants. The table takes each command's
# fastest round and shows lines/s, the share of the floor's lines/s, the multiple of
# date -f's lines/s in the same zone, and the peak memory (max RSS). A last run converts
# ten times the lines to show that the memory stays flat.
#
# It first installs, through scripts/install_packages.sh (Debian packages, with apt-get,
# where one is missing), what it runs: g++ (the floor), gawk (the generator), python3
# (the Berlin stamps), time (/usr/bin/time, for max RSS), tzdata, coreutils (date) and
# dateutils (dateutils.dconv, the peer of the sed mode).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
timeconv=${1:-build/default/timeconv}
lines=${LINES_TO_CONVERT:-4000000}
date_lines=${DATE_LINES:-1000000}  # date -f takes 2 us a line: its rate needs fewer
rounds=${ROUNDS:-5}
[[ -x $timeconv ]] || { echo "no timeconv at $timeconv (build it first)" >&2; exit 2; }
timeconv=$(cd "$(dirname "$timeconv")" && pwd)/$(basename "$timeconv")

packages=(g++ gawk python3 time tzdata coreutils dateutils)
echo "installing where missing: ${packages[*]}" >&2
bash "$root/scripts/install_packages.sh" "${packages[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor, built with the optimisation of the tool's default build.
g++ -std=c++17 -O2 -DNDEBUG -I"$root/src/tools" "$root/bench/io_floor.cpp" \
  "$root/src/tools/line_stream.cpp" -o "$work/io_floor"

# The instants, computed in awk from random Unix seconds (days to civil date by the
# usual era arithmetic).
awk -v lines="$lines" -v dir="$work" 'BEGIN {
  srand(20050503)
  split("0 31 59 90 120 151 181 212 243 273 304 334", before, " ")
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
    yday = before[m] + d + (m > 2 ? leap : 0)
    hh = int(s / 3600); mi = int((s % 3600) / 60); ss = s % 60
    printf "%04d.%03d:%02d:%02d:%02d.%03d\n", y, yday, hh, mi, ss, ms > (dir "/timestring")
    printf "event %04d.%03d:%02d:%02d:%02d.%03d ok\n", y, yday, hh, mi, ss, ms > (dir "/fields")
    printf "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\n", y, m, d, hh, mi, ss, ms > (dir "/iso8601")
    if (ms == 0) printf "%04d-%02d-%02dT%02d:%02d:%02dZ\n", y, m, d, hh, mi, ss > (dir "/iso8601_written")
    else printf "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\n", y, m, d, hh, mi, ss, ms > (dir "/iso8601_written")
    printf "%04d%02d%02d%02d%02d%02d\n", y, m, d, hh, mi, ss > (dir "/tpipe_utc")
    printf "%d\n", t > (dir "/seconds")
    printf "%d.%03d\n", t, ms > (dir "/unix")
    printf "%d.000\n", t > (dir "/unix_whole")
    printf "%d.%03d\n", t + 210866760000, ms > (dir "/julian")
    printf "%08x\n", t > (dir "/bb")
    printf "event %d.%03d ok\n", t, ms > (dir "/fields_unix")
    printf "%04d-%02d-%02d %02d:%02d:%02d\n", y, m, d, hh, mi, ss > (dir "/formatted")
    printf "@%d\n", t > (dir "/at_seconds")
    printf "worker t=%d queue=ingest\n", t > (dir "/log")
    printf "worker t=%04d-%02d-%02dT%02d:%02d:%02dZ queue=ingest\n", y, m, d, hh, mi, ss > (dir "/log_iso")
  }
}'
# The same instants' local stamps in Berlin.
python3 - "$work" <<'EOF'
import sys, zoneinfo, datetime
work = sys.argv[1]
berlin = zoneinfo.ZoneInfo("Europe/Berlin")
with open(f"{work}/seconds") as seconds, open(f"{work}/tpipe_berlin", "w") as stamps:
    for line in seconds:
        local = datetime.datetime.fromtimestamp(int(line), berlin)
        stamps.write(local.strftime("%Y%m%d%H%M%S") + "\n")
EOF

for f in iso8601 seconds tpipe_berlin formatted at_seconds; do
  head -n "$date_lines" "$work/$f" >"$work/${f}_date"
done

# Each command: name|zone|input|expected output|command words (the tool's arguments, or a
# program; ~ stands for a blank inside a word)|the row it is compared with (by default the
# date -f row of its zone). The Berlin stamp of a repeated hour reads back as its earlier instant, as the
# tool documents, so tpipe -> unix is checked against the stamps written back, not the
# seconds.
commands=(
  "io_floor|UTC|timestring||$work/io_floor"
  "timestring -> julian|UTC|timestring|julian|--from timestring --to julian"
  "timestring -> tpipe|UTC|timestring|tpipe_utc|--from timestring --to tpipe"
  "timestring -> julian, told by shape|UTC|timestring|julian|--to julian"
  "julian -> timestring|UTC|julian|timestring|--from julian --to timestring"
  "unix -> bb|UTC|unix|bb|--from unix --to bb"
  "bb -> unix|UTC|bb|unix_whole|--from bb --to unix"
  "iso8601 -> unix|UTC|iso8601|unix|--from iso8601 --to unix"
  "unix -> iso8601|UTC|unix|iso8601_written|--from unix --to iso8601"
  "field 2: timestring -> unix|UTC|fields|fields_unix|--from timestring --to unix -k 2"
  "date -u -f FILE +%s|UTC|iso8601_date|seconds_date|date -u -f - +%s"
  "unix -> '+%Y-%m-%d %H:%M:%S'|UTC|seconds|formatted|--from unix --to +%Y-%m-%d~%H:%M:%S|date -u -f FILE '+%Y-%m-%d %H:%M:%S'"
  "date -u -f FILE '+%Y-%m-%d %H:%M:%S'|UTC|at_seconds_date|formatted_date|date -u -f - +%Y-%m-%d~%H:%M:%S|-"
  "'+%Y-%m-%d %H:%M:%S' -> unix|UTC|formatted|seconds|--from +%Y-%m-%d~%H:%M:%S --to +%s|date -u -f FILE +%s, of those texts"
  "date -u -f FILE +%s, of those texts|UTC|formatted_date|seconds_date|date -u -f - +%s|-"
  "-S -f unix -t iso8601, log lines|UTC|log|log_iso|-S --from unix --to iso8601|dconv -S -i %s, log lines"
  "dconv -S -i %s, log lines|UTC|log|log_iso|dateutils.dconv -S -i %s -f %Y-%m-%dT%H:%M:%SZ|-"
  "-F FILE -j 1: timestring -> tpipe|UTC|timestring|tpipe_utc|--from timestring --to tpipe -F $work/timestring|-"
  "-F FILE -j 8: timestring -> tpipe|UTC|timestring|tpipe_utc|--from timestring --to tpipe -F $work/timestring -j 8|-F FILE -j 1: timestring -> tpipe"
  "tpipe -> unix|Europe/Berlin|tpipe_berlin||--from tpipe --to unix"
  "timestring -> tpipe|Europe/Berlin|timestring|tpipe_berlin|--from timestring --to tpipe"
  "date -f FILE +%Y%m%d%H%M%S|Europe/Berlin|iso8601_date|tpipe_berlin_date|date -f - +%Y%m%d%H%M%S"
  "unix -> '+%Y-%m-%d %H:%M:%S'|Europe/Berlin|seconds||--from unix --to +%Y-%m-%d~%H:%M:%S|date -f FILE '+%Y-%m-%d %H:%M:%S'"
  "date -f FILE '+%Y-%m-%d %H:%M:%S'|Europe/Berlin|at_seconds_date||date -f - +%Y-%m-%d~%H:%M:%S|-"
  "-F FILE -j 1: timestring -> tpipe|Europe/Berlin|timestring|tpipe_berlin|--from timestring --to tpipe -F $work/timestring|-"
  "-F FILE -j 8: timestring -> tpipe|Europe/Berlin|timestring|tpipe_berlin|--from timestring --to tpipe -F $work/timestring -j 8|-F FILE -j 1: timestring -> tpipe"
)

now_ns() { date +%s%N; }
declare -A best rss
for ((round = 0; round < rounds; ++round)); do
  for i in "${!commands[@]}"; do
    IFS='|' read -r name zone input expected words _ <<<"${commands[$i]}"
    read -ra argv <<<"$words"
    argv=("${argv[@]//\~/ }")
    if [[ ${argv[0]} == dateutils.dconv ]] && ! command -v dateutils.dconv >/dev/null; then
      continue
    fi
    [[ ${argv[0]} == date || ${argv[0]} == dateutils.dconv || ${argv[0]} == /* ]] ||
      argv=("$timeconv" "${argv[@]}")
    # The last command's output is removed before the clock starts: freeing its pages (26 ms
    # for 60 MB on ext4, as the shell truncates the file it reopens) is no part of this one.
    rm -f "$work/out"
    start=$(now_ns)
    TZ=$zone /usr/bin/time -f %M -o "$work/rss" "${argv[@]}" <"$work/$input" >"$work/out"
    elapsed=$(($(now_ns) - start))
    if [[ -z ${best[$i]:-} || $elapsed -lt ${best[$i]} ]]; then best[$i]=$elapsed; fi
    rss[$i]=$(cat "$work/rss")
    if ((round == 0)) && [[ -n $expected ]] && ! cmp -s "$work/out" "$work/$expected"; then
      echo "$name: the output differs from the generated $expected:" >&2
      diff "$work/out" "$work/$expected" | head -6 >&2
      exit 1
    fi
    if ((round == 0)) && [[ $name == "tpipe -> unix" ]]; then
      TZ=$zone "$timeconv" --from unix --to tpipe <"$work/out" | cmp -s - "$work/$input" ||
        { echo "tpipe -> unix: the seconds do not give the stamps back" >&2; exit 1; }
    fi
  done
done

# Ten times the lines through a pipe: the peak memory stays that of one run.
for ((k = 0; k < 10; ++k)); do cat "$work/timestring"; done |
  TZ=UTC /usr/bin/time -f %M -o "$work/rss_large" "$timeconv" --from timestring --to julian \
    >/dev/null

{
  for i in "${!commands[@]}"; do
    IFS='|' read -r name zone _ _ _ peer <<<"${commands[$i]}"
    [[ -n ${best[$i]:-} ]] || continue
    echo "$i|$name|$zone|${best[$i]}|${rss[$i]}|$peer"
  done
} | awk -F'|' -v rounds="$rounds" -v n="$lines" -v date_n="$date_lines" -v large_rss="$(cat "$work/rss_large")" '
  {
    name[NR] = $2; zone[NR] = $3; ns[NR] = $4; rss[NR] = $5; peer[NR] = $6
    count[NR] = $2 ~ /^date / ? date_n : n
    rate[NR] = count[NR] / ($4 / 1e9)
    rate_of[$2 "|" $3] = rate[NR]
    if ($2 == "io_floor") floor = rate[NR]
    if ($2 ~ /^date / && !($3 in date_row)) date_row[$3] = $2
  }
  END {
    printf "%d lines a run (date -f: %d), fastest of %d runs; floor: %.0f lines/s\n", n, date_n, rounds, floor
    printf "%-38s %-13s %8s %12s %8s %9s  %-9s %s\n", "command", "TZ", "s", "lines/s", "floor", "x peer",
      "max RSS", "peer"
    for (i = 1; i <= NR; ++i) {
      share = 100 * rate[i] / floor
      against = peer[i] == "" ? date_row[zone[i]] : peer[i]
      if (against == "-" || !((against "|" zone[i]) in rate_of)) {
        printf "%-38s %-13s %8.3f %12.0f %7.0f%% %9s  %6d KB\n", name[i], zone[i], ns[i] / 1e9,
          rate[i], share, "-", rss[i]
        continue
      }
      printf "%-38s %-13s %8.3f %12.0f %7.0f%% %8.1fx  %6d KB %s\n", name[i], zone[i], ns[i] / 1e9,
        rate[i], share, rate[i] / rate_of[against "|" zone[i]], rss[i], against
    }
    printf "max RSS converting %d lines (timestring -> julian): %d KB\n", 10 * n, large_rss
  }'
