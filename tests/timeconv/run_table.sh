#!/usr/bin/env bash
# Runs the timeconv binary over a table of cases and compares exit status, standard
# output and standard error.
#
#   run_table.sh TIMECONV TABLE
#
# Each line of TABLE is one case:
#
#   label | TZ | arguments | status | stdout | stderr
#
#   TZ         the TZ of the run, or - to run with TZ unset
#   arguments  shell words (quoted as in a shell)
#   stdout,    =TEXT   exactly TEXT (\n stands for a line break; a final line break is
#   stderr                     implied)
#              ~A~B    contains A and contains B (each taken literally)
#              !A      does not contain A (may follow ~ parts: ~A!B)
#              /RE     matches the extended regular expression RE (whole output)
#              -       is empty
#              *       anything
# Blank lines and lines starting with # are ignored.
set -u
timeconv=$1
table=$2

failures=0
cases=0

trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  text=${text%"${text##*[![:space:]]}"}
  printf '%s' "$text"
}

# check WHAT EXPECTATION ACTUAL -> 0 when ACTUAL meets EXPECTATION
check() {
  local expectation=$1 actual=$2
  case $expectation in
    '*') return 0 ;;
    '-') [[ -z $actual ]] ;;
    '='*)
      local wanted
      wanted=$(printf '%b' "${expectation#=}")
      [[ $actual == "$wanted" ]]
      ;;
    '/'*) [[ $actual =~ ${expectation#/} ]] ;;
    '~'* | '!'*)
      local rest=$expectation part
      while [[ -n $rest ]]; do
        local kind=${rest:0:1}
        rest=${rest:1}
        part=${rest%%[~!]*}
        rest=${rest:${#part}}
        if [[ $kind == '~' ]]; then
          [[ $actual == *"$part"* ]] || return 1
        else
          [[ $actual != *"$part"* ]] || return 1
        fi
      done
      return 0
      ;;
    *)
      echo "bad expectation: $expectation" >&2
      return 1
      ;;
  esac
}

line_number=0
while IFS= read -r line || [[ -n $line ]]; do
  line_number=$((line_number + 1))
  [[ -z $(trim "$line") || $(trim "$line") == '#'* ]] && continue
  IFS='|' read -r label zone arguments status expected_out expected_err <<<"$line"
  label=$(trim "$label")
  zone=$(trim "$zone")
  arguments=$(trim "$arguments")
  status=$(trim "$status")
  expected_out=$(trim "$expected_out")
  expected_err=$(trim "$expected_err")
  cases=$((cases + 1))
  eval "words=($arguments)"
  if [[ $zone == - ]]; then
    actual_out=$(env -u TZ "$timeconv" "${words[@]}" 2>/tmp/timeconv_err.$$ </dev/null)
  else
    actual_out=$(TZ=$zone "$timeconv" "${words[@]}" 2>/tmp/timeconv_err.$$ </dev/null)
  fi
  actual_status=$?
  actual_err=$(cat /tmp/timeconv_err.$$)
  problems=""
  [[ $actual_status == "$status" ]] || problems+=" status $actual_status (expected $status)"
  check "$expected_out" "$actual_out" || problems+=" stdout"
  check "$expected_err" "$actual_err" || problems+=" stderr"
  # Sanitizers exit with status 1 as well: their reports never pass.
  [[ $actual_err == *"Sanitizer"* || $actual_err == *"runtime error:"* ]] && problems+=" sanitizer"
  if [[ -n $problems ]]; then
    failures=$((failures + 1))
    echo "FAIL: $label (line $line_number):$problems"
    echo "  command: TZ=$zone timeconv $arguments"
    echo "  stdout: $actual_out" | head -40
    echo "  expected stdout: $expected_out"
    echo "  stderr: $actual_err"
    echo "  expected stderr: $expected_err"
  fi
done <"$table"
rm -f /tmp/timeconv_err.$$

echo "$cases cases, $failures failed"
[[ $cases -gt 0 && $failures -eq 0 ]]
