#!/usr/bin/env bash
# Runs one program under a ladder of memory limits, from 64 MiB to 1 GiB, and checks that a larger
# limit never makes the outcome worse: once with address-space limits (ulimit -v, as auto-graders
# set it) and once with data-size limits (ulimit -d), against both of which the stack counts. The program
# (ladder.nuv) first makes the deepest calls the language allows, which need stack, and then grows
# a chain of lists until memory runs out, printing a line for every 20000 links. At every limit it
# must get through the calls and end with "out of memory" at the line that grows the chain, and
# the number of links it makes must not shrink as the limit grows.
#
#   address_ladder.sh NUV MESSAGES [--sanitized]
#
# MESSAGES is the catalogue listing of NUV's edition (tests/tools/messages.cpp), which gives the
# error prefix and the "out of memory" message.
#
# With --sanitized the test is skipped (exit status 77): the sanitizers reserve far more address
# space than the limits allow.
set -uo pipefail

nuv="$1"
messages="$2"
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${3:-}" = "--sanitized" ]; then
  echo "skipped: sanitized builds cannot run under an address-space limit"
  exit 77
fi

prefix="$("$messages" error_prefix)" && out_of_memory="$("$messages" out_of_memory)" ||
  { echo "cannot read the catalogue listing $messages"; exit 2; }
expected_error="${prefix}ladder.nuv:13: ${out_of_memory}"

failures=0
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

# ladder KIND: the program under each limit of the ladder, set with ulimit -KIND.
ladder() {
  local kind="$1" mib status problem links
  local best_links=0 best_limit=0 # the most links under any smaller limit
  for mib in 64 128 192 256 288 320 384 512 1024; do
    (
      ulimit -"$kind" $((mib * 1024))
      exec "$nuv" "$here/ladder.nuv" >"$out" 2>"$err" </dev/null
    )
    status=$?
    problem=""
    links=$(( ($(wc -l <"$out") - 2) * 20000 ))
    if [ "$status" -ne 1 ]; then
      problem="exit status $status, expected 1"
    elif [ -s "$err" ]; then
      problem="standard error is not empty: $(head -c 300 "$err")"
    elif [ "$(head -n 1 "$out")" != "200" ]; then
      problem="the deepest calls did not finish: '$(head -n 1 "$out" | head -c 300)'"
    elif [ "$(tail -n 1 "$out")" != "$expected_error" ]; then
      problem="last line is '$(tail -n 1 "$out" | head -c 300)', expected '$expected_error'"
    elif [ "$links" -lt "$best_links" ]; then
      problem="$links links, fewer than the $best_links under $best_limit MiB"
    fi
    if [ -n "$problem" ]; then
      echo "FAIL ulimit -$kind $mib MiB: $problem"
      failures=$((failures + 1))
    else
      echo "ok   ulimit -$kind $mib MiB: $links links"
    fi
    if [ "$links" -ge "$best_links" ]; then
      best_links=$links
      best_limit=$mib
    fi
  done
  # Under the largest limit the chain must have had most of the memory.
  if [ "$links" -lt 1000000 ]; then
    echo "FAIL ulimit -$kind: only $links links under 1024 MiB"
    failures=$((failures + 1))
  fi
}

ladder v
ladder d

[ "$failures" -eq 0 ]
