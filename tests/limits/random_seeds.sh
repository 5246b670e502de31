#!/usr/bin/env bash
# Runs a program that prints one number from random(1, 1000000000) many times without address
# randomisation (setarch -R), COUNT runs started together and COUNT more one after another, and
# checks that no two runs print the same number: runs started in the same second from the same
# addresses, and with the same processor time used before the seed is taken, must still be seeded
# apart. A repeat by chance is about one in 10^5 for 2 x 50 runs.
#
#   random_seeds.sh COUNT NUV [WRAPPER]
#
# Each run of NUV is started through WRAPPER when one is given (wine for the Windows editions).
# Skipped (exit status 77) when setarch is missing or may not turn randomisation off.
set -uo pipefail

count="$1"
nuv="$2"
wrapper="${3:-}"

if ! command -v setarch >/dev/null 2>&1; then
  echo "skipped: setarch is not installed (util-linux), so runs cannot be started without address randomisation"
  exit 77
fi
if ! setarch "$(uname -m)" -R true 2>/dev/null; then
  echo "skipped: setarch may not turn address randomisation off here"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'app seeds:\n    print random(1, 1000000000)\n' >"$work/seeds.nuv"

# run I: one run, its output in outI and errI.
run() {
  setarch "$(uname -m)" -R $wrapper "$nuv" "$work/seeds.nuv" >"$work/out$1" 2>"$work/err$1" </dev/null
}
for i in $(seq "$count"); do
  run "$i" &
done
wait
for i in $(seq $((count + 1)) $((2 * count))); do
  run "$i"
done

failures=0
for i in $(seq $((2 * count))); do
  number="$(tr -d '\r' <"$work/out$i")"
  if [ -s "$work/err$i" ]; then
    echo "FAIL run $i wrote to standard error: $(head -c 300 "$work/err$i")"
    failures=$((failures + 1))
  elif ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "FAIL run $i printed '$(head -c 300 "$work/out$i")', not one number"
    failures=$((failures + 1))
  fi
  echo "$number" >>"$work/numbers"
done
repeated="$(sort "$work/numbers" | uniq -d)"
if [ -n "$repeated" ]; then
  echo "FAIL numbers printed by more than one of $((2 * count)) runs:"
  sort "$work/numbers" | uniq -c | awk '$1 > 1'
  failures=$((failures + 1))
else
  echo "ok   $count runs started together and $count one after another printed $((2 * count)) different numbers"
fi
[ "$failures" -eq 0 ]
