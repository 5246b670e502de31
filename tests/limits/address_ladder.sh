#!/usr/bin/env bash
# Runs one program under ladders of memory limits and checks that a larger limit never makes the
# outcome worse: once with address-space limits (ulimit -v, as auto-graders set it) and once with
# data-size limits (ulimit -d), against both of which the stack counts. The program (ladder.nuv)
# first makes the deepest calls of 200 levels, which need stack, and then grows a chain of lists
# until memory runs out, printing a line for every 1000 links.
#
# Each ladder starts at the smallest limit under which the interpreter starts, found first in
# steps of 128 KiB: the first limit under which it prints an error line of its own instead of
# failing before or while it starts (in the system's loader, or in the C++ runtime, which aborts
# when it has no memory even for the error it is to report). It climbs from there in steps of
# 128 KiB for 4 MiB, and then goes up to 1 GiB. Each step is run 3 times, and every run is judged
# against every run under a smaller limit. An outcome is, from worse to better: the error "out of
# memory" for the file as a whole (the program could not even be read), an error at the line of
# the deepest calls, or the calls finished ("200") and "out of memory" at the line that grows the
# chain after some number of links, the more the better. Anything else (output on standard error,
# a signal, an exit status other than 1, another last line) fails at once. From 4 MiB above the
# start on every run must get through the calls, and under 1 GiB the chain must have had most of
# the memory.
#
#   address_ladder.sh NUV MESSAGES [--sanitized]   (MESSAGES: the edition's catalogue listing)
#
# With --sanitized the test is skipped (exit status 77): the sanitizers reserve far more address
# space than the limits allow.
set -uo pipefail

nuv="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
messages="$2"
# The edition, for the report: the name of the program's build folder (en or ko).
edition="$(basename "$(dirname "$nuv")")"
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${3:-}" = "--sanitized" ]; then
  echo "skipped: sanitized builds cannot run under an address-space limit"
  exit 77
fi

error_prefix="$("$messages" error_prefix)" && out_of_memory="$("$messages" out_of_memory)" ||
  { echo "cannot read the catalogue listing $messages"; exit 2; }
prefix="${error_prefix}ladder.nuv"

repeats=3
fine_steps=32      # steps of 128 KiB above the start
large_mib="16 32 64 96 120 128 192 256 384 512 1024"
links_per_line=1000

failures=0
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

# run KIND KIB: the program under a limit of KIB KiB set with ulimit -KIND; sets status. It is
# run from its folder, so that an error before the program is read names it as later ones do.
# Below the smallest limit the process may end by a signal; the shell's report of it is left out.
run() {
  {
    (
      ulimit -"$1" "$2"
      cd "$here" && exec "$nuv" ladder.nuv >"$out" 2>"$err" </dev/null
    )
    status=$?
  } 2>/dev/null
}

# True when the run in $out/$err started: it ended with an error line of its own and status 1.
started() {
  [ "$status" -eq 1 ] && [ ! -s "$err" ] && [[ "$(tail -n 1 "$out")" == "$prefix"* ]]
}

# Sets progress to the outcome of the run in $out/$err as a number (larger is better: the stage
# times 10^9 plus the links), and problem when it is not one of the outcomes above.
judge() {
  local last first lines
  last="$(tail -n 1 "$out")"
  first="$(head -n 1 "$out")"
  lines=$(wc -l <"$out")
  problem=""
  progress=0
  if [ "$status" -ne 1 ]; then
    problem="exit status $status, expected 1"
  elif [ -s "$err" ]; then
    problem="standard error is not empty: $(head -c 300 "$err")"
  elif [ "$lines" -eq 1 ] && [ "$last" = "$prefix: $out_of_memory" ]; then
    progress=1000000000
  elif [ "$lines" -eq 1 ] && [[ "$last" == "$prefix:7: "* ]]; then
    progress=2000000000
  elif [ "$first" = "200" ] && [ "$last" = "$prefix:13: $out_of_memory" ]; then
    progress=$((3000000000 + (lines - 2) * links_per_line))
  else
    problem="unexpected output: '$(head -c 200 "$out" | tr '\n' '|')' ... '$(tail -c 200 "$out" | tr '\n' '|')'"
  fi
}

# Shows a progress number as the outcome it stands for.
outcome() {
  case $(($1 / 1000000000)) in
    1) echo "out of memory before the program was read" ;;
    2) echo "error at the deepest calls" ;;
    3) echo "calls finished, $(($1 - 3000000000)) links" ;;
  esac
}

# ladder KIND: finds the start, then runs every step; every run must do at least as well as the
# best run under any smaller limit.
ladder() {
  local kind="$1" kib start="" limits="" rep best=0 best_kib=0 must_finish
  for kib in $(seq 128 128 16384); do
    run "$kind" "$kib"
    if started; then
      start=$kib
      break
    fi
  done
  if [ -z "$start" ]; then
    echo "FAIL ulimit -$kind ($edition): the interpreter did not start under any limit up to 16 MiB"
    failures=$((failures + 1))
    return
  fi
  echo "     ulimit -$kind ($edition): the interpreter starts from $start KiB"
  limits="$(seq "$start" 128 $((start + fine_steps * 128)))"
  must_finish=$((start + fine_steps * 128))
  for kib in $large_mib; do
    limits="$limits $((kib * 1024))"
  done
  for kib in $limits; do
    local level_best=0 level_failures=$failures
    for rep in $(seq "$repeats"); do
      run "$kind" "$kib"
      judge
      if [ -z "$problem" ] && [ "$progress" -lt "$best" ]; then
        problem="$(outcome "$progress"), worse than $(outcome "$best") under $best_kib KiB"
      elif [ -z "$problem" ] && [ "$kib" -ge "$must_finish" ] && [ "$progress" -lt 3000000000 ]; then
        problem="$(outcome "$progress"): the calls must finish from $must_finish KiB on"
      fi
      if [ -n "$problem" ]; then
        echo "FAIL ulimit -$kind $kib KiB, run $rep ($edition): $problem"
        failures=$((failures + 1))
      fi
      if [ "$progress" -gt "$level_best" ]; then
        level_best=$progress
      fi
    done
    if [ "$failures" -eq "$level_failures" ]; then
      echo "ok   ulimit -$kind $kib KiB ($edition): $(outcome "$level_best")"
    fi
    if [ "$level_best" -gt "$best" ]; then
      best=$level_best
      best_kib=$kib
    fi
  done
  # Under the largest limit the chain must have had most of the memory.
  if [ "$best" -lt 3001000000 ]; then
    echo "FAIL ulimit -$kind ($edition): fewer than 1000000 links under 1024 MiB"
    failures=$((failures + 1))
  fi
}

ladder v
ladder d

[ "$failures" -eq 0 ]
