#!/usr/bin/env python3
"""Counts the language test cases under a tests/lang folder, per feature folder.

    tests/tools/count_cases.py [LANG_DIR]

For each folder it prints:
  programs  test programs (each .nuv test, with its expectation comments or NAME.out beside it)
  rows      table rows
  lines     expected lines of the English edition: output and error lines, each expect-nothing
            counted as one
  errors    of those, the error lines
  ko        lines written for the Korean edition alone (expect-ko comments, NAME.out-ko lines)

so that moving programs into tables can be checked to keep every case and every expected line.
The test runner reads the tests (nuv_test_runner list --counts); it is taken from the build
folder build/tests/ beside the sources unless NUV_TEST_RUNNER names it.
"""
import os
import subprocess
import sys

KEYS = ["programs", "rows", "lines", "errors", "ko"]
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def runner():
    path = os.environ.get("NUV_TEST_RUNNER", os.path.join(ROOT, "build", "tests", "nuv_test_runner"))
    if not os.access(path, os.X_OK):
        sys.exit("no test runner at %s: build the tests (README, \"Tests\") or set NUV_TEST_RUNNER" % path)
    return path


def counted_tests(lang):
    """Yields (folder, is_row, lines, errors, ko) for each test under lang."""
    listing = subprocess.run([runner(), "list", "--counts", lang], stdout=subprocess.PIPE, check=True)
    for line in listing.stdout.decode("utf-8", errors="replace").splitlines():
        test, lines, errors, ko = line.rsplit("\t", 3)
        folder = os.path.relpath(test, lang).split(os.sep)[0]
        yield folder, ".table:" in test, int(lines), int(errors), int(ko)


def main():
    lang = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "lang")
    totals = {}
    for folder, is_row, lines, errors, ko in counted_tests(lang):
        counts = totals.setdefault(folder, dict.fromkeys(KEYS, 0))
        counts["rows" if is_row else "programs"] += 1
        counts["lines"] += lines
        counts["errors"] += errors
        counts["ko"] += ko
    print("%-12s" % "folder" + "".join("%10s" % k for k in KEYS))
    grand = dict.fromkeys(KEYS, 0)
    for folder in sorted(totals):
        print("%-12s" % folder + "".join("%10d" % totals[folder][k] for k in KEYS))
        for k in KEYS:
            grand[k] += totals[folder][k]
    print("%-12s" % "total" + "".join("%10d" % grand[k] for k in KEYS))


if __name__ == "__main__":
    main()
