#!/usr/bin/env bash
# Runs every language test of the English edition, and the unit tests, once under valgrind
# memcheck: a leak (definite, indirect or possible) or an invalid access fails the test.
#
#   tests/memcheck.sh BUILD_DIR [JOBS]
#
# BUILD_DIR is an ordinary (not sanitized) build with the tests built. The language test runner
# puts NUV_TEST_WRAPPER in front of every nuv command and fails a test on an unexpected exit
# status (memcheck's 99) or on anything written to standard error.
set -euo pipefail

build="${1:?usage: tests/memcheck.sh BUILD_DIR [JOBS]}"
jobs="${2:-2}"

# Fair scheduling hands the processor from thread to thread in turn: without it, a thread that
# waits for another (a stop request, two runs started at once) can wait for minutes.
valgrind=(valgrind -q --fair-sched=yes --error-exitcode=99 --leak-check=full
  --errors-for-leak-kinds=definite,indirect,possible
  --show-leak-kinds=definite,indirect,possible)

export NUV_TEST_WRAPPER="${valgrind[*]}"
export NUV_TEST_TIMEOUT=300

status=0

echo "== language tests under memcheck"
# The memory-limit tests are left out: valgrind cannot run under their address-space limit.
ctest --test-dir "$build" -R '^en/' -E '^en/limits/' -j"$jobs" --output-on-failure --timeout 600 ||
  status=1

echo "== unit tests under memcheck"
# The unit tests cover what a program cannot reach: stop requests from another thread, heap
# refusals at every request, runs in a row.
"${valgrind[@]}" "$build/tests/nuv_unit_tests" --gtest_brief=1 || status=1

exit "$status"
