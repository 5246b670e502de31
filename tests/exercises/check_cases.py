#!/usr/bin/env python3
"""Runs the exercise checker (nuv-exercise) of one edition and compares what it writes, and its
exit status, with what a case expects.

  check_cases.py case CHECKER EDITION CASES_FILE NAME EXERCISES_DIR
      Runs the case NAME of CASES_FILE (the format is described at the top of checks.cases).
  check_cases.py folder CHECKER EDITION EXERCISE FOLDER EXPECTED STATUS SECONDS
      Checks the class folder FOLDER against EXERCISE with a time limit of SECONDS and compares
      the output with the file EXPECTED and the exit status with STATUS.

Every run has standard input closed and a time limit of its own; anything written to standard
error fails the case."""
import os
import re
import subprocess
import sys
import tempfile

RUN_SECONDS = 60
HEADER = re.compile(r"^(case|fault) ([A-Za-z0-9_]+)((?: [a-z]+)*):(?: (\S+))?$")
EDITION_HEADER = re.compile(r"^(en|ko) ([0-9]+):$")


def read_cases(path):
    """The cases of a file: name -> {kind, flags, exercise, body, outputs {edition: (status,
    lines)}}, each section's lines with their four spaces of indentation taken off."""
    cases, current, section = {}, None, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        header = HEADER.match(line)
        edition = EDITION_HEADER.match(line)
        if header:
            current = {"kind": header.group(1), "flags": header.group(3).split(),
                       "exercise": header.group(4), "body": [], "outputs": {}, "line": number}
            cases[header.group(2)] = current
            section = current["body"]
        elif edition and current is not None:
            section = []
            current["outputs"][edition.group(1)] = (int(edition.group(2)), section)
        elif line.startswith("    ") and section is not None:
            section.append(line[4:])
        elif line.strip() == "" and section is not None:
            section.append("")
        elif not line.startswith("#") and line.strip():
            sys.exit(f"{path}:{number}: not part of a case: {line}")
    for case in cases.values():
        for lines in [case["body"]] + [out for _, out in case["outputs"].values()]:
            while lines and lines[-1] == "":
                lines.pop()
    return cases


def run(command, folder):
    try:
        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        return None, "", f"no end within {RUN_SECONDS} seconds"
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def compare(label, status, out, err, expected_status, expected_lines):
    got_lines = out.split("\n")
    if got_lines and got_lines[-1] == "":
        got_lines.pop()
    problems = []
    if err:
        problems.append(f"wrote to standard error: {err}")
    if status != expected_status:
        problems.append(f"exit status {status}, expected {expected_status}")
    if got_lines != expected_lines:
        problems.append("output differs:\n--- expected\n" + "\n".join(expected_lines) +
                        "\n--- written\n" + "\n".join(got_lines))
    if problems:
        print(f"FAIL {label}")
        for problem in problems:
            print(problem)
        return 1
    print(f"ok {label}")
    return 0


def exercise_text(case):
    text = "\n".join(case["body"]).replace("<tab>", "\t") + "\n"
    if "crlf" in case["flags"]:
        text = text.replace("\n", "\r\n")
    data = text.encode("utf-8")
    if "bom" in case["flags"]:
        data = b"\xef\xbb\xbf" + data
    return data


def run_case(checker, edition, cases_file, name, exercises_dir):
    case = read_cases(cases_file).get(name)
    if case is None or edition not in case["outputs"]:
        sys.exit(f"{cases_file}: no case {name} with an output for {edition}")
    expected_status, expected_lines = case["outputs"][edition]
    with tempfile.TemporaryDirectory() as folder:
        if case["kind"] == "case":
            if "missing" not in case["flags"]:
                with open(os.path.join(folder, name + ".nuv"), "w", encoding="utf-8") as f:
                    f.write("\n".join(case["body"]) + "\n")
            command = [checker, os.path.join(exercises_dir, case["exercise"]), name + ".nuv"]
        else:
            with open(os.path.join(folder, "t.exercise"), "wb") as f:
                f.write(exercise_text(case))
            command = [checker, "t.exercise"]
        if "seconds" in case["flags"]:
            command[1:1] = ["--seconds", "1"]
        status, out, err = run(command, folder)
    return compare(f"{case['kind']} {name} ({edition})", status, out, err, expected_status,
                   expected_lines)


def run_folder(checker, edition, exercise, folder, expected, status, seconds):
    with open(expected, encoding="utf-8") as f:
        expected_lines = f.read().split("\n")
    if expected_lines and expected_lines[-1] == "":
        expected_lines.pop()
    parent, name = os.path.split(os.path.abspath(folder))
    got = run([checker, "--seconds", seconds, exercise, name], parent)
    return compare(f"folder {name} ({edition})", *got, int(status), expected_lines)


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "case":
        sys.exit(run_case(*sys.argv[2:]))
    if len(sys.argv) == 9 and sys.argv[1] == "folder":
        sys.exit(run_folder(*sys.argv[2:]))
    sys.exit(__doc__)
