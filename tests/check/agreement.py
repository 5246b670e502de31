#!/usr/bin/env python3
"""The checker reads a program as nuv reads it. Over every program of the language tests (each
test file and each table row): when nuv-check reports an error, nuv stops with the same error line;
and when nuv stops with an error that only reading a program raises (a syntax error, a bad file,
a load line's file), nuv-check reports that same line. A run may end (by exit, or another error)
before it reaches a load line that names a file it cannot load; only then may nuv say nothing of
the load line that the checker reports.
The test runner lists the programs and writes the table rows out; the error prefix comes from the
catalogue listing.
Usage: agreement.py NUV_CHECK NUV MESSAGES_EN SOURCE_DIR RUNNER"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

checker, nuv, messages_tool, source, runner = (os.path.abspath(a) for a in sys.argv[1:6])
PREFIX = subprocess.run([messages_tool, "error_prefix"], capture_output=True, check=True,
                        text=True).stdout.rstrip("\n")

# The messages that only reading a program (the loader, the parsers, load lines) raises.
READING = """TAB_IN_INDENTATION INDENTATION_NOT_MULTIPLE CANNOT_OPEN_FILE FILE_NOT_FOUND
BAD_FILE_NAME BAD_HEADER NOTHING_OUTSIDE PARAMETER_CLASHES_INIT QUOTE_NOT_CLOSED
ONLY_ASCII_OUTSIDE_QUOTES UNKNOWN_CHARACTER UNEXPECTED_TEXT TOO_MANY_VALUES EXPECTED NAME_EXPECTED
CANNOT_BE_USED_HERE VALUE_EXPECTED INDENTED_TOO_DEEP ELSE_WITHOUT_IF FOR_NEEDS_EQUALS_OR_IN
ONE_NAME_LEFT_OF_EQUALS BODY_NEEDED LOAD_NOT_AT_TOP_LEVEL LOAD_NEEDS_NUV_FILE INIT_IS_MODULE_NAME
INIT_IS_BUILTIN INIT_CLASHES_INIT TRIGGER_INSIDE_INIT EXPRESSION_TOO_DEEP""".split()
# Of those, the ones a load line raises, which a run that ends first never reaches.
LOAD_LINE = "FILE_NOT_FOUND LOAD_NEEDS_NUV_FILE MODULE_NAME_CLASH".split()


def message_patterns():
    """The English message formats by identifier, as regular expressions."""
    header = open(os.path.join(source, "src/base/messages.h"), encoding="utf-8").read()
    ids = re.findall(r"^\s+MSG_([A-Z_]+),", header, re.M)
    listing = subprocess.run([messages_tool], capture_output=True, text=True).stdout.split("\n")
    patterns = {}
    for number, name in enumerate(ids):
        # re.split with a group puts the placeholders at the odd positions.
        parts = re.split(r"(%(?:\.\d+)?l?[sdc])", listing[number])
        regex = "".join(re.escape(p) if i % 2 == 0 else
                        {"s": ".*", "d": r"-?\d+", "c": "."}[p[-1]] for i, p in enumerate(parts))
        patterns[name] = re.compile(re.escape(PREFIX) + r"[^:]*(?::\d+)?: " + regex + "$")
    return patterns


def programs():
    """(name, path, row) of every language test: a program's path, or a table row as TABLE:ROW
    with no path."""
    listed = subprocess.run([runner, "list", os.path.join(source, "tests", "lang")],
                            capture_output=True, check=True, text=True).stdout.split("\n")
    found = []
    for test in filter(None, listed):
        name = os.path.relpath(test, source)
        if ".table:" in os.path.basename(test):
            found.append((name, None, test))
        else:
            found.append((name, test, None))
    return found


def last_line(output):
    lines = output.rstrip(b"\n").split(b"\n")
    return lines[-1].decode("utf-8", "replace") if lines else ""


def which(patterns, line, names):
    return next((n for n in names if patterns[n].match(line)), None)


patterns = message_patterns()
problems = compared = 0
for name, path, row in programs():
    folder = None
    if path is None:
        folder = tempfile.mkdtemp()
        subprocess.run([runner, "write-row", row, folder], check=True)
        path = os.path.join(folder, "t.nuv")
    try:
        checked = subprocess.run([checker, path], capture_output=True, cwd="/", timeout=20).stdout
        ran = subprocess.run([nuv, path], capture_output=True, cwd="/", timeout=20).stdout
    except subprocess.TimeoutExpired:
        ran = b"(timed out)"
    finally:
        if folder:
            shutil.rmtree(folder)
    check_error = checked.startswith(PREFIX.encode())
    run_last = last_line(ran)
    run_error = which(patterns, run_last, READING) if run_last.startswith(PREFIX) else None
    if check_error:
        compared += 1
        line = checked.rstrip(b"\n").decode("utf-8", "replace")
        ended_first = not any(l.startswith(PREFIX.encode()) for l in ran.split(b"\n"))
        if line != run_last and not (ended_first and which(patterns, line, LOAD_LINE)):
            problems += 1
            print(f"{name}: nuv-check says [{line}] but nuv ends with [{run_last}]")
    elif run_error is not None:
        problems += 1
        print(f"{name}: nuv cannot read it [{run_last}] but nuv-check says [{checked!r}]")
print(f"{compared} programs that cannot be read compared, {problems} disagreements")
sys.exit(1 if problems or compared == 0 else 0)
