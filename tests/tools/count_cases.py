#!/usr/bin/env python3
"""Counts the language test cases under a tests/lang folder, per feature folder.

    tests/tools/count_cases.py [LANG_DIR]

For each folder it prints:
  programs  test programs (a .nuv file with an expectation comment, or with NAME.out beside it)
  rows      table rows (case and file lines of the .table files)
  lines     expected lines of the English edition: output and error lines, each expect-nothing
            counted as one
  errors    of those, the error lines
  ko        lines written for the Korean edition alone (expect-ko comments, NAME.out-ko lines)

so that moving programs into tables can be checked to keep every case and every expected line.
"""
import os
import re
import sys

EXPECT = re.compile(r"#\s*expect(-ko)?( error)?:|#\s*expect-nothing")
ROW = re.compile(r"^(case|file) [A-Za-z0-9_]+:")


def count_expectations(text):
    """Returns (lines, errors, ko) for the expectation comments in text."""
    lines = errors = ko = 0
    for line in text.split("\n"):
        match = EXPECT.search(line)
        if not match:
            continue
        if match.group(0).endswith("expect-nothing"):
            lines += 1
        elif match.group(1):
            ko += 1
        else:
            lines += 1
            errors += 1 if match.group(2) else 0
    return lines, errors, ko


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


def out_lines(path):
    text = read(path)
    return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n") if text else []


def count_folder(folder):
    totals = {"programs": 0, "rows": 0, "lines": 0, "errors": 0, "ko": 0}
    for root, dirs, files in os.walk(folder):
        names = files + [d for d in dirs if d.endswith(".nuv")]
        for name in sorted(names):
            path = os.path.join(root, name)
            if name.endswith(".table"):
                text = read(path)
                totals["rows"] += sum(1 for line in text.split("\n") if ROW.match(line))
                lines, errors, ko = count_expectations(text)
            elif name.endswith(".nuv"):
                stem = path[:-4]
                if os.path.exists(stem + ".out"):
                    expected = out_lines(stem + ".out")
                    lines = len(expected)
                    errors = 1 if expected and expected[-1].startswith("error ") else 0
                    ko = len(out_lines(stem + ".out-ko")) if os.path.exists(stem + ".out-ko") else 0
                elif os.path.isfile(path):
                    lines, errors, ko = count_expectations(read(path))
                    if lines + ko == 0:
                        continue  # a fixture
                else:
                    continue
                totals["programs"] += 1
            else:
                continue
            totals["lines"] += lines
            totals["errors"] += errors
            totals["ko"] += ko
    return totals


def main():
    lang = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "lang")
    keys = ["programs", "rows", "lines", "errors", "ko"]
    print("%-12s" % "folder" + "".join("%10s" % k for k in keys))
    grand = dict.fromkeys(keys, 0)
    for folder in sorted(os.listdir(lang)):
        path = os.path.join(lang, folder)
        if not os.path.isdir(path):
            continue
        totals = count_folder(path)
        print("%-12s" % folder + "".join("%10d" % totals[k] for k in keys))
        for k in keys:
            grand[k] += totals[k]
    print("%-12s" % "total" + "".join("%10d" % grand[k] for k in keys))


if __name__ == "__main__":
    main()
