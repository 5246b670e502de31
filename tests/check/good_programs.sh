#!/usr/bin/env bash
# No hint on a good program: nuv-check says nothing and exits with status 0 for every app of the
# examples (both sets) and of the benchmarks. (The documents' programs are checked by the
# document check, tests/docs.)
#
#   good_programs.sh NUV_CHECK SOURCE_DIR
set -uo pipefail

checker="$1"
source="$2"
failures=0
count=0

# The app files: those whose first line that is no comment is an app header.
apps() {
  local file
  while read -r file; do
    if grep -v '^\s*#' "$file" | grep -m1 -v '^\s*$' | grep -q '^app '; then
      echo "$file"
    fi
  done < <(find "$source/examples" "$source/bench" -name '*.nuv' -type f | sort)
}

while read -r app; do
  count=$((count + 1))
  output="$(cd "$(dirname "$app")" && "$checker" "$(basename "$app")" 2>&1)"
  status=$?
  if [ -n "$output" ] || [ "$status" -ne 0 ]; then
    echo "FAIL ${app#"$source"/} (status $status):"
    echo "$output"
    failures=$((failures + 1))
  fi
done < <(apps)

if [ "$count" -lt 10 ]; then
  echo "FAIL only $count apps found under examples/ and bench/"
  exit 1
fi
echo "$count good programs checked, $failures with hints"
exit $((failures > 0))
