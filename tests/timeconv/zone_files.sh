#!/usr/bin/env bash
# Zones from files made for the test: empty, cut short, a FIFO. --tz refuses each (status
# 2), TZ warns where it reads UTC; nothing waits on the FIFO.
#
#   zone_files.sh TIMECONV
set -u
timeconv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

: >"$work/empty"
head -c 44 /usr/share/zoneinfo/Europe/Berlin >"$work/header"
size=$(stat -c %s /usr/share/zoneinfo/Europe/Berlin)
head -c $((size / 2)) /usr/share/zoneinfo/Europe/Berlin >"$work/half"
head -c $((size - 2)) /usr/share/zoneinfo/Europe/Berlin >"$work/cut_rule"
cp /usr/share/zoneinfo/Europe/Berlin "$work/whole"
mkfifo "$work/fifo"

# check LABEL STATUS STDOUT STDERR_PART -- COMMAND...  (an empty STDERR_PART: no message)
check() {
  local label=$1 status=$2 out=$3 err=$4
  shift 5
  local actual_out actual_status
  actual_out=$(timeout 10 "$@" 2>"$work/err" </dev/null)
  actual_status=$?
  local problems=""
  [[ $actual_status == "$status" ]] || problems+=" status $actual_status (expected $status)"
  [[ $actual_out == "$out" ]] || problems+=" stdout '$actual_out'"
  if [[ -z $err ]]; then
    [[ ! -s $work/err ]] || problems+=" stderr '$(cat "$work/err")'"
  else
    grep -qF -- "$err" "$work/err" || problems+=" stderr '$(cat "$work/err")'"
  fi
  if [[ -n $problems ]]; then
    failures=$((failures + 1))
    echo "FAIL: $label:$problems"
  else
    echo "ok: $label"
  fi
}

for file in empty header half fifo; do
  check "--tz $file" 2 "" "unknown time zone '$work/$file' for --tz: not a zone file" -- \
    env TZ=UTC "$timeconv" --tz "$work/$file" --to tpipe 2005.123:14:05:09
  check "TZ $file" 0 20050503140509 "TZ '$work/$file' names no time zone; local times are UTC" -- \
    env TZ="$work/$file" "$timeconv" --to tpipe 2005.123:14:05:09
done
check "--tz, a closing rule cut short" 2 "" "a zone file cut short" -- \
  env TZ=UTC "$timeconv" --tz "$work/cut_rule" --to tpipe 2005.123:14:05:09
# TZ: read as glibc reads it, its closing rule as far as it goes.
check "TZ, a closing rule cut short" 0 20050503160509 "" -- \
  env TZ="$work/cut_rule" "$timeconv" --to tpipe 2005.123:14:05:09
check "--tz, the whole file" 0 20050503160509 "" -- \
  env TZ=UTC "$timeconv" --tz "$work/whole" --to tpipe 2005.123:14:05:09
check "TZ, the whole file" 0 20050503160509 "" -- \
  env TZ="$work/whole" "$timeconv" --to tpipe 2005.123:14:05:09

[[ $failures -eq 0 ]]
