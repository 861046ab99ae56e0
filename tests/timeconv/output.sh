#!/usr/bin/env bash
# Output that cannot be written, and output that must not wait: every mode reports a failed
# write and exits 1; a stream stops at its first failed write; a live stream answers each
# line while its writer is still quiet.
#
#   output.sh TIMECONV
set -u
timeconv=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC
failures=0

fail() {
  failures=$((failures + 1))
  echo "FAIL: $1"
  shift
  printf '  %s\n' "$@"
}

printf '%s\n' 2005.123 2006.001 >"$work/times"
printf '%s\n' 'a 2005.123 b' >"$work/fields"

# Every mode, with its output to a full device and to a closed descriptor.
modes=(
  "explanation|2005.123"
  "conversion of an argument|--to julian 2005.123"
  "conversion of a bad argument|--to julian bad"
  "stream|--from timestring --to julian <$work/times"
  "file|--to julian -F $work/times"
  "field|--to julian -k 2 -F $work/fields"
  "help|--help"
  "list|--list"
  "version|--version"
  "delta|--delta 1:00:00:00"
)
for mode in "${modes[@]}"; do
  label=${mode%%|*}
  arguments=${mode#*|}
  for target in "/dev/full|No space left on device" "&-|Bad file descriptor"; do
    redirect=${target%%|*}
    reason=${target#*|}
    eval "\"\$timeconv\" $arguments >$redirect 2>\"\$work/err\""
    status=$?
    if [[ $status != 1 ]] || ! grep -qx "timeconv: write error: $reason" "$work/err"; then
      fail "$label, output to $redirect" "status $status (expected 1)" "stderr: $(cat "$work/err")"
    else
      echo "ok: $label, output to $redirect"
    fi
  done
done

# An endless stream stopped at its first failed write: exit status `$1` must be 1 and a
# line of its messages the write error `$3` (case `$2`).
expect_write_error() {
  if [[ $1 != 1 ]] || ! grep -qx "timeconv: write error: $3" "$work/err"; then
    fail "$2" "status $1 (expected 1; 124 is the timeout)" "stderr: $(head -3 "$work/err")"
  else
    echo "ok: $2"
  fi
}

# A stream stops at its first failed write instead of converting an endless input.
timeout 20 bash -c "yes 2005.123 | \"\$0\" --from timestring --to julian >/dev/full 2>\"\$1\"" \
  "$timeconv" "$work/err"
expect_write_error $? "endless stream into a full device" "No space left on device"

# With SIGPIPE ignored, the same when the reader of the output goes away.
timeout 20 bash -c "trap '' PIPE
  yes 2005.123 2>/dev/null | \"\$0\" --from timestring --to julian 2>\"\$1\" | head -1 >/dev/null
  exit \${PIPESTATUS[1]}" "$timeconv" "$work/err"
expect_write_error $? "endless stream, reader gone, SIGPIPE ignored" "Broken pipe"

# A live stream: each line is answered while its writer waits, the input still open. The
# read's limit only keeps a converter that never answers from hanging the test; it is far
# beyond what any load needs.
live() {
  local label=$1 want=$2
  shift 2
  coproc live_converter { "$timeconv" "$@" 2>"$work/err"; }
  # Kept apart: bash unsets the coproc's variables once it has ended.
  local pid=$live_converter_PID input=${live_converter[1]}
  echo 495c077f >&"$input"
  local answer=none
  IFS= read -r -t 120 answer <&"${live_converter[0]}" || answer=none
  exec {input}>&-
  wait "$pid"
  local status=$?
  if [[ $status != 0 || $answer != "$want" ]]; then
    fail "$label" "status $status (expected 0)" "answer: $answer" "expected: $want" \
      "stderr: $(head -3 "$work/err")"
  else
    echo "ok: $label"
  fi
}
live "live standard input" 1230767999.000 --from bb --to unix
live "live standard input as -F -" 1230767999.000 --from bb --to unix -F -
live "live field" 1230767999.000 --from bb --to unix -k 1

# A co-process that waits for the answer to each line before it writes the next one.
coproc converter { "$timeconv" --from timestring --to julian 2>&1; }
converter_pid=$converter_PID
converter_input=${converter[1]}
answers=()
for input in 2005.123 bad 2006.001; do
  echo "$input" >&"$converter_input"
  answer=timeout
  IFS= read -r -t 120 answer <&"${converter[0]}" || answer=timeout
  answers+=("$answer")
  # The message of a bad line comes on the same pipe, after its empty line.
  if [[ $input == bad ]]; then
    IFS= read -r -t 120 answer <&"${converter[0]}" || answer=timeout
    answers+=("$answer")
  fi
done
exec {converter_input}>&-
wait "$converter_pid"
status=$?
want="211981838400.000||timeconv: line 2: *: 'bad'|212002833600.000"
IFS='|'
got="${answers[*]}"
unset IFS
# shellcheck disable=SC2053 # $want is a pattern
if [[ $status != 1 || $got != $want ]]; then
  fail "co-process, one answer per line" "status $status (expected 1)" "answers: $got" \
    "expected: $want"
else
  echo "ok: co-process, one answer per line"
fi

# Input that cannot be read.
"$timeconv" --to unix <&- >"$work/out" 2>"$work/err"
status=$?
if [[ $status != 1 ]] || ! grep -qx "timeconv: cannot read the input: Bad file descriptor" "$work/err"; then
  fail "closed standard input" "status $status (expected 1)" "stderr: $(cat "$work/err")"
else
  echo "ok: closed standard input"
fi

[[ $failures -eq 0 ]]
