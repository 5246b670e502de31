#!/usr/bin/env bash
# Runs programs that grow without end under a 1 GiB address-space limit and checks that each ends
# with the "out of memory" error at the line that asked for the memory, with exit status 1, and
# that every line printed before the error came out whole and in order.
#
#   memory_limit.sh NUV MESSAGES [--sanitized]
#
# MESSAGES is the catalogue listing of NUV's edition (tests/tools/messages.cpp), which gives the
# error prefix and the "out of memory" message.
#
# With --sanitized the test is skipped (exit status 77): the sanitizers reserve far more address
# space than the limit allows.
set -uo pipefail

nuv="$1"
messages="$2"
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${3:-}" = "--sanitized" ]; then
  echo "skipped: sanitized builds cannot run under an address-space limit"
  exit 77
fi

prefix="$("$messages" error_prefix)" && error_line_end="$("$messages" out_of_memory)" ||
  { echo "cannot read the catalogue listing $messages"; exit 2; }

failures=0

# check PROGRAM FIRST MIN_LAST ERROR_LINE: the printed numbers start at FIRST and double, the last
# reaches at least MIN_LAST, and the error names ERROR_LINE of PROGRAM.
check() {
  local program="$1" first="$2" min_last="$3" line="$4"
  local out err status
  out="$(mktemp)"
  err="$(mktemp)"
  (
    ulimit -v 1048576
    exec "$nuv" "$here/$program" >"$out" 2>"$err" </dev/null
  )
  status=$?
  local expected_error="${prefix}${program}:${line}: ${error_line_end}"
  local problem=""
  if [ "$status" -ne 1 ]; then
    problem="exit status $status, expected 1"
  elif [ -s "$err" ]; then
    problem="standard error is not empty: $(head -c 300 "$err")"
  elif [ "$(tail -n 1 "$out")" != "$expected_error" ]; then
    problem="last line is '$(tail -n 1 "$out" | head -c 300)', expected '$expected_error'"
  elif [ "$(tail -c 1 "$out" | od -An -c | tr -d ' ')" != '\n' ]; then
    problem="the error line has no line end"
  else
    # Every line before the error: the doubling sequence, each line whole.
    local expected="$first" count=0 value
    while IFS= read -r value; do
      if [ "$value" != "$expected" ]; then
        problem="line $((count + 1)) is '$value', expected '$expected'"
        break
      fi
      expected=$((expected * 2))
      count=$((count + 1))
    done < <(head -n -1 "$out")
    if [ -z "$problem" ] && [ "$expected" -le "$min_last" ]; then
      problem="only $count lines before the error: memory ran out too early"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $program: $problem"
    echo "--- output (last lines):"
    tail -n 5 "$out"
    failures=$((failures + 1))
  else
    echo "ok   $program: $(($(wc -l <"$out") - 1)) lines, then: $(tail -n 1 "$out")"
  fi
  rm -f "$out" "$err"
}

# A text of 8 bytes doubled: at least 16 MiB before memory runs out under 1 GiB.
check text_doubling.nuv 16 16777216 6
# A list of one item doubled: at least a million items.
check list_doubling.nuv 2 1048576 6

[ "$failures" -eq 0 ]
