#!/usr/bin/env bash
# Stream mode: standard input converted one value a line. A line that cannot be read is
# reported on standard error and left empty; the others come out right, in order.
#
#   stream.sh TIMECONV
set -u
timeconv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect LABEL STATUS ACTUAL_STATUS FILE_EXPECTED_OUT FILE_EXPECTED_ERR
expect() {
  local label=$1 status=$2 actual_status=$3 expected_out=$4 expected_err=$5
  local problems=""
  [[ $actual_status == "$status" ]] || problems+=" status $actual_status (expected $status)"
  cmp -s "$expected_out" "$work/out" || problems+=" stdout"
  cmp -s "$expected_err" "$work/err" || problems+=" stderr"
  if [[ -n $problems ]]; then
    failures=$((failures + 1))
    echo "FAIL: $label:$problems"
    diff "$expected_out" "$work/out" | head -10
    diff "$expected_err" "$work/err" | head -10
  else
    echo "ok: $label"
  fi
}

# A bad line in the middle.
printf '%s\n' 2005.123:14:05:09.250 1980.001 2005.367:00:00:00 2048.019:03:14:07 1911.347:20:45:52 \
  >"$work/in"
printf '%s\n' 211981889109.250 211182292800.000 '' 213329776447.000 209034809152.000 >"$work/want"
echo "timeconv: line 3: day of the year must be 001-365 (366 in a leap year): '2005.367:00:00:00'" \
  >"$work/want_err"
TZ=UTC "$timeconv" --from timestring --to julian <"$work/in" >"$work/out" 2>"$work/err"
expect "bad line in the middle" 1 $? "$work/want" "$work/want_err"

# Many lines across the input and output buffers, with CR LF endings, blanks around the
# values, bad lines far inside and at the end, and a last line without its line break.
awk 'BEGIN {
  for (i = 1; i <= 300000; ++i) {
    if (i == 150001) { print "0x1234"; continue }
    if (i % 1000 == 7) { printf "  %d\r\n", i * 1000; continue }
    print i * 1000
  }
  printf "12x"
}' >"$work/in"
awk 'BEGIN {
  for (i = 1; i <= 300000; ++i) {
    if (i == 150001) { print ""; continue }
    printf "%08x\n", i * 1000
  }
  print ""
}' >"$work/want"
printf '%s\n' "timeconv: line 150001: expected a decimal number: '0x1234'" \
  "timeconv: line 300001: expected a decimal number: '12x'" >"$work/want_err"
TZ=UTC "$timeconv" --from unix --to bb <"$work/in" >"$work/out" 2>"$work/err"
expect "300001 lines across the buffers" 1 $? "$work/want" "$work/want_err"

# Lines longer than the input buffer are read whole: a field converted in place keeps every
# other byte of its line, and a line without the field is kept as it is.
{
  printf 'x 1115129109 '
  head -c 1048576 /dev/zero | tr '\0' y
  printf '\nx 1115129110\n'
  head -c 3000000 /dev/zero | tr '\0' 7
  echo
} >"$work/in"
sed -e '1s/1115129109/2005-05-03T14:05:09Z/' -e '2s/1115129110/2005-05-03T14:05:10Z/' \
  "$work/in" >"$work/want"
printf "timeconv: line 3: field 2: no such field: '%s...'\n" "$(head -c 60 /dev/zero | tr '\0' 7)" \
  >"$work/want_err"
(cd "$work" && TZ=UTC "$timeconv" --from unix --to iso8601 -k2 -F in >out 2>err)
status=$?
sed -i 's|^timeconv: in: |timeconv: |' "$work/err"
expect "lines longer than the buffer, a field of each" 1 $status "$work/want" "$work/want_err"
{
  head -c 2000000 /dev/zero | tr '\0' ' '
  echo 2005.123
} >"$work/in"
printf '%s\n' 211981838400.000 >"$work/want"
: >"$work/want_err"
TZ=UTC "$timeconv" --from timestring --to julian <"$work/in" >"$work/out" 2>"$work/err"
expect "a value after 2 MB of blanks" 0 $? "$work/want" "$work/want_err"

# No input, no output.
: >"$work/in"
: >"$work/want"
: >"$work/want_err"
TZ=UTC "$timeconv" --from timestring --to julian <"$work/in" >"$work/out" 2>"$work/err"
expect "empty input" 0 $? "$work/want" "$work/want_err"

# Without --from the first value whose shape fits one notation tells the stream's (said once
# on standard error); 8 digits tell none, and a later value of another shape is an error of
# its line.
printf '%s\n' 20050503 2005123140509 2005.123:14:05:09.250 1715123123456 >"$work/in"
printf '%s\n' '' 2005-05-03T14:05:09Z '' 1715-05-03T12:34:56Z >"$work/want"
cat >"$work/want_err" <<'EOF2'
timeconv: line 1: 8 digits are a compact date or a blackboard time: give --from yyyymmdd or --from bb: '20050503'
timeconv: reading standard input as compact (compact string, told by the shape of line 2); give --from to choose
timeconv: line 3: not the shape of compact, the notation of this input (give --from): '2005.123:14:05:09.250'
EOF2
TZ=UTC "$timeconv" --to iso8601 <"$work/in" >"$work/out" 2>"$work/err"
expect "a stream's notation told by its first value" 1 $? "$work/want" "$work/want_err"
printf '%s\n' 2005.123:14:05:09.250 2005.124 >"$work/in"
printf '%s\n' 1115129109.250 1115164800.000 1115129109.250 1115164800.000 >"$work/want"
cat >"$work/want_err" <<'EOF2'
timeconv: reading 'in' as timestring (time string, told by the shape of line 1); give --from to choose
timeconv: reading standard input as timestring (time string, told by the shape of line 1); give --from to choose
EOF2
(cd "$work" && TZ=UTC "$timeconv" --to unix -F in -F - <in >out 2>err)
expect "told once for each input" 0 $? "$work/want" "$work/want_err"

# --header passes the first lines of each input through as they are (CR LF kept), however
# they look; the lines after them are converted.
printf 'time\r\n0\n1\n' >"$work/in"
printf 'time\r\n00000000\n00000001\n' >"$work/want"
: >"$work/want_err"
TZ=UTC "$timeconv" --header --from unix --to bb <"$work/in" >"$work/out" 2>"$work/err"
expect "one header line" 0 $? "$work/want" "$work/want_err"
printf 'time\r\n0\n00000001\ntime\r\n0\n00000001\n' >"$work/want"
(cd "$work" && TZ=UTC "$timeconv" --header=2 --from unix --to bb -F in -F in >out 2>err)
expect "two header lines of each file" 0 $? "$work/want" "$work/want_err"
printf '2005.123\n' >"$work/want"
printf '2005.123\n' | TZ=UTC "$timeconv" --header=5 --to unix >"$work/out" 2>"$work/err"
expect "a header longer than the input" 0 $? "$work/want" "$work/want_err"

# --jobs: a regular file converted in several threads gives the bytes and messages of one
# thread, in the same order: over many chunks, with bad lines, headers, a CR LF line and a
# last line without its line break; with a notation told only after the first chunks (by
# 8-digit values that tell none), fields, tokens and formats.
awk -v dir="$work" 'BEGIN {
  srand(7)
  print "header" > (dir "/big"); print "unix x unix" > (dir "/big3")
  for (i = 1; i <= 10000; ++i) printf "20050503%60s\n", "" > (dir "/big")
  for (i = 1; i <= 250000; ++i) {
    if (i % 50000 == 3) { print "bad value" > (dir "/big"); print "1 x" > (dir "/big3"); continue }
    if (i % 70001 == 9) { printf "2005.123\r\n" > (dir "/big"); continue }
    if (i % 90001 == 50) { print "2005123140509" > (dir "/big"); continue }
    printf "%04d.%03d:%02d:%02d:%02d\n", 1980 + int(rand() * 50), 1 + int(rand() * 365),
      int(rand() * 24), int(rand() * 60), int(rand() * 60) > (dir "/big")
    printf "%d x %d bb=%x\n", int(rand() * 4000000000), int(rand() * 4000000000) - 100,
      int(rand() * 4000000000) > (dir "/big3")
  }
  printf "2005.001" > (dir "/big")
}'
# Lines longer than a chunk, its read buffer and its output's room: a header of 300 000
# bytes, then among short lines one of 3 MiB, whose output does not fit in the room either.
{
  head -c 300000 /dev/zero | tr '\0' h
  printf '\n'
  for ((i = 0; i < 20000; ++i)); do printf 'x %d y\n' $((1115129109 + i)); done
  printf 'x 1115129109 '
  head -c 3145728 /dev/zero | tr '\0' y
  printf '\n'
  for ((i = 0; i < 20000; ++i)); do printf 'x %d y\n' $((1215129109 + i)); done
} >"$work/long"
jobs_ok=true
for arguments in "--header -t unix big" "--header -k 1 -t tpipe big" \
  "--header -f timestring -t +%F big" "--header -S -f bb -t iso8601 big3" \
  "--header -k 1,3 -f unix -t bb big3" "--header -k 2 -f unix -t iso8601 long"; do
  read -ra words <<<"$arguments"
  file=${words[-1]}
  unset 'words[-1]'
  TZ=Europe/Berlin "$timeconv" "${words[@]}" -F "$work/$file" >"$work/want" 2>"$work/want_err"
  one=$?
  for jobs in 2 5; do
    TZ=Europe/Berlin "$timeconv" "${words[@]}" -j "$jobs" -F "$work/$file" >"$work/out" \
      2>"$work/err"
    several=$?
    if [[ $one != "$several" ]] || ! cmp -s "$work/want" "$work/out" ||
      ! cmp -s "$work/want_err" "$work/err" || [[ ! -s $work/want ]]; then
      jobs_ok=false
      echo "FAIL: --jobs $jobs $arguments: status $several (one thread: $one)"
      cmp "$work/want" "$work/out"
      diff "$work/want_err" "$work/err" | head -4
    fi
  done
done
# Standard output and standard error in one file: the messages where one thread puts them.
TZ=UTC "$timeconv" -t unix -F "$work/big" >"$work/want" 2>&1
TZ=UTC "$timeconv" -t unix -j 3 -F "$work/big" >"$work/out" 2>&1
cmp -s "$work/want" "$work/out" || { jobs_ok=false; echo "FAIL: --jobs, messages among the lines"; }
# Standard input is read as a stream, whatever --jobs says.
TZ=UTC "$timeconv" -t unix <"$work/big" >"$work/want" 2>&1
TZ=UTC "$timeconv" -t unix -j 4 <"$work/big" >"$work/out" 2>&1
cmp -s "$work/want" "$work/out" || { jobs_ok=false; echo "FAIL: --jobs on standard input"; }
if $jobs_ok; then echo "ok: --jobs gives the bytes of one thread"; else failures=$((failures + 1)); fi

# Local stamps of a stream, in the zone of --tz.
printf '%s\n' 2005.001:12:00:00 2005.182:12:00:00 now >"$work/in"
TZ=UTC "$timeconv" --tz Europe/Berlin --from timestring --to tpipe <"$work/in" >"$work/out" \
  2>"$work/err"
status=$?
head -2 "$work/out" >"$work/out2"
last=$(tail -1 "$work/out")
printf '%s\n' 20050101130000 20050701140000 >"$work/want"
if [[ $status != 0 || ! -s $work/out || $(wc -l <"$work/out") != 3 || ! $last =~ ^[0-9]{14}$ ]] ||
  ! cmp -s "$work/out2" "$work/want" || [[ -s $work/err ]]; then
  failures=$((failures + 1))
  echo "FAIL: stamps of a stream with --tz"
  cat "$work/out" "$work/err"
else
  echo "ok: stamps of a stream with --tz"
fi

# Arguments and standard input: the same output lines and the same exit status for the
# same values, whatever went wrong with them.
for values in "2005.123 bad 2006.001" "2005.123 20050503" "799596309 2005.123" "2005.123 2005.123"; do
  read -ra words <<<"$values"
  TZ=UTC "$timeconv" --to julian "${words[@]}" >"$work/want" 2>/dev/null
  want_status=$?
  printf '%s\n' "${words[@]}" | TZ=UTC "$timeconv" --to julian >"$work/out" 2>/dev/null
  status=$?
  if [[ $status != "$want_status" ]] || ! cmp -s "$work/want" "$work/out" ||
    [[ $(wc -l <"$work/out") != "${#words[@]}" ]]; then
    failures=$((failures + 1))
    echo "FAIL: arguments and standard input agree: $values (status $want_status and $status)"
    diff "$work/want" "$work/out" | head -5
  else
    echo "ok: arguments and standard input agree: $values"
  fi
done

# Control bytes and a NUL in a line are shown escaped; the NUL hides nothing.
printf '2005.123\0:99\n\033[2J2005.123\n' >"$work/in"
printf '\n\n' >"$work/want"
printf '%s\n' "timeconv: line 1: expected a time string YYYY.DDD:HH:MM:SS.sss: '2005.123\\0:99'" \
  "timeconv: line 2: expected a time string YYYY.DDD:HH:MM:SS.sss: '\\x1b[2J2005.123'" \
  >"$work/want_err"
TZ=UTC "$timeconv" --from timestring --to julian <"$work/in" >"$work/out" 2>"$work/err"
expect "control bytes and a NUL escaped" 1 $? "$work/want" "$work/want_err"

# Files, and standard input among them as -: their lines in order, numbered per file in
# messages; a file that cannot be opened or read is reported and the others converted.
printf '%s\n' 2005.123 2005.367 >"$work/a"
printf '%s\n' 2006.001 >"$work/b"
printf '%s\n' bad 2007.001 | TZ=UTC "$timeconv" --from timestring --to unix -F "$work/a" \
  --file "$work/missing" -F - --file="$work/b" -F "$work" >"$work/out" 2>"$work/err"
status=$?
printf '%s\n' 1115078400.000 '' '' 1167609600.000 1136073600.000 >"$work/want"
printf '%s\n' "timeconv: $work/a: line 2: day of the year must be 001-365 (366 in a leap year): '2005.367'" \
  "timeconv: cannot open '$work/missing': No such file or directory" \
  "timeconv: standard input: line 1: expected a time string YYYY.DDD:HH:MM:SS.sss: 'bad'" \
  "timeconv: cannot read '$work': Is a directory" >"$work/want_err"
expect "files and standard input" 1 "$status" "$work/want" "$work/want_err"

# --field in a stream: each line's field converted in place, CR LF line endings kept, a
# line without the field kept and reported with its number.
printf 'start 2005.123 ok\r\nstop\r\nend\t2006.001\n' >"$work/in"
printf 'start 1115078400.000 ok\r\nstop\r\nend\t1136073600.000\n' >"$work/want"
printf '%s\n' "timeconv: reading standard input as timestring (time string, told by the shape of line 1); give --from to choose" \
  "timeconv: line 2: field 2: no such field: 'stop'" >"$work/want_err"
TZ=UTC "$timeconv" --to unix -k 2 <"$work/in" >"$work/out" 2>"$work/err"
expect "fields of a stream" 1 $? "$work/want" "$work/want_err"

# A column of delta texts, no shell loop: read as VMS delta times, written as seconds.
printf '%s\n' 1:02:03:04 -1:02:00:00 10:20:30 1:24:00:00 0:00:00:01.00 >"$work/in"
printf '%s\n' 93784 -79200 37230 '' 1 >"$work/want"
echo "timeconv: line 4: hour must be 00-23: '1:24:00:00'" >"$work/want_err"
TZ=UTC "$timeconv" --from vmsdelta --to seconds <"$work/in" >"$work/out" 2>"$work/err"
expect "a column of delta texts" 1 $? "$work/want" "$work/want_err"

[[ $failures -eq 0 ]]
