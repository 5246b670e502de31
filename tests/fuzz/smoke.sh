#!/usr/bin/env bash
# Builds the fuzz target with clang and the sanitizers and runs it for a bounded time, seeded with
# every program under tests/lang (table rows included) and examples. Fails on any finding (crash,
# leak, broken output invariant, hang, memory limit); the input that caused it is left in
# tests/fuzz/corpus-work/artifacts/.
#
#   tests/fuzz/smoke.sh [SECONDS]        default 180; NUV_FUZZ_TIME works as well
#
# NUV_FUZZ_BUILD sets the build folder (default build-fuzz); further libFuzzer flags can be given
# in NUV_FUZZ_FLAGS (for example "-jobs=2 -workers=2").
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-${NUV_FUZZ_TIME:-180}}"
build="${NUV_FUZZ_BUILD:-build-fuzz}"
work=tests/fuzz/corpus-work

CC=clang CXX=clang++ cmake -B "$build" -DNUV_FUZZ=ON -DNUV_SANITIZE=ON -DNUV_TESTS=OFF \
  -DNUV_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target nuv_fuzz_run nuv_test_runner -j2

# Seeds: every .nuv file of the language tests and examples, fixtures included, copied flat under
# names made from their paths. The corpus folder keeps what earlier runs found.
rm -rf "$work/seed"
mkdir -p "$work/seed" "$work/corpus" "$work/artifacts" "$work/row"
find tests/lang examples -type f -name '*.nuv' | while read -r file; do
  cp "$file" "$work/seed/$(echo "$file" | tr '/' '_')"
done
# Every row of a table is a seed too, written out by the test runner as the program it runs.
runner="$build/tests/nuv_test_runner"
"$runner" list tests/lang | grep '\.table:' | while read -r row; do
  "$runner" write-row "$row" "$work/row"
  mv "$work/row/t.nuv" "$work/seed/${row//[\/:]/_}.nuv"
done
rmdir "$work/row" 2>/dev/null || true

echo "fuzzing for ${seconds}s with $(ls "$work/seed" | wc -l) seed programs"
# shellcheck disable=SC2086
"$build/tests/fuzz/nuv_fuzz_run" "$work/corpus" "$work/seed" \
  -dict=tests/fuzz/nuv.dict -max_total_time="$seconds" -timeout=60 -rss_limit_mb=3072 \
  -max_len=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 ${NUV_FUZZ_FLAGS:-}
