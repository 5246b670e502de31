#!/usr/bin/env bash
# Counts the instructions each benchmark program takes, with callgrind (repeatable whatever else
# the machine is doing). Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
nuv=${1:-build}/en/nuv
for program in "$here"/*.nuv; do
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$nuv" "$program" >/dev/null 2>&1
  printf '%-14s %s instructions\n' "$(basename "$program")" \
    "$(grep -m1 '^summary:' "$out" | awk '{print $2}')"
  rm -f "$out"
done
