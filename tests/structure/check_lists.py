#!/usr/bin/env python3
"""Checks the lists of the language kept outside the interpreter against the interpreter's own
tables, as the names tool prints them: the editor grammar's keywords and built-in functions, the
fuzzing dictionary's keywords and built-ins, and the editor's indentation rules (every word they
name is a keyword, and the tab size is one indentation level). Prints each disagreement and exits
with status 1 when there is any.
Usage: check_lists.py NAMES_TOOL REPO_ROOT"""
import json
import os
import re
import subprocess
import sys

names_tool, root = sys.argv[1], sys.argv[2]
keywords, builtins, indent = [], [], None
for line in subprocess.run([names_tool], check=True, capture_output=True, text=True).stdout.splitlines():
    kind, text = line.split(" ", 1)
    if kind == "keyword":
        keywords.append(text)
    elif kind == "builtin":
        builtins.append(text)
    elif kind == "indent":
        indent = int(text)

faults = []


def compare(what, found, expected):
    missing, extra = sorted(set(expected) - set(found)), sorted(set(found) - set(expected))
    if missing:
        faults.append(f"{what} lacks: {' '.join(missing)}")
    if extra:
        faults.append(f"{what} has what the interpreter does not: {' '.join(extra)}")


def alternatives(pattern):
    """The words of every (a|b|c) group of a pattern."""
    return [w for group in re.findall(r"\(((?:\w+\|)*\w+)\)", pattern)
            for w in group.split("|")]


editor = os.path.join(root, "editors", "nuv")
with open(os.path.join(editor, "syntaxes", "nuv.tmLanguage.json"), encoding="utf-8") as f:
    grammar = json.load(f)["repository"]
grammar_keywords, grammar_builtins = set(), set()
for pattern in grammar["keyword"]["patterns"]:
    words = alternatives(pattern["match"])
    if pattern["name"].startswith("support.function.builtin"):
        grammar_builtins.update(words)
    else:
        grammar_keywords.update(words)
for rule in ("header", "load", "init"):
    grammar_keywords.update(alternatives(grammar[rule].get("match") or grammar[rule]["begin"]))
compare("the editor grammar's keywords", grammar_keywords, keywords)
compare("the editor grammar's built-in functions", grammar_builtins, builtins)

dictionary_keywords, dictionary_builtins = [], []
with open(os.path.join(root, "tests", "fuzz", "nuv.dict"), encoding="utf-8") as f:
    for line in f:
        entry = re.match(r'(kw|builtin)_\w+="([A-Za-z_]+)\(?"', line)
        if entry:
            (dictionary_keywords if entry.group(1) == "kw" else dictionary_builtins).append(entry.group(2))
compare("the fuzzing dictionary's keywords", dictionary_keywords, keywords)
compare("the fuzzing dictionary's built-in functions", dictionary_builtins, builtins)

with open(os.path.join(editor, "language-configuration.json"), encoding="utf-8") as f:
    configuration = json.load(f)
rules = configuration["indentationRules"]
rule_patterns = [rules["increaseIndentPattern"], rules["decreaseIndentPattern"]]
rule_patterns += [rule["beforeText"] for rule in configuration["onEnterRules"]]
rule_words = set(re.findall(r"[A-Za-z_]{2,}", " ".join(re.sub(r"\\[a-z]", " ", p) for p in rule_patterns)))
for word in sorted(rule_words - set(keywords)):
    faults.append(f"the indentation rules name '{word}', which is no keyword")
with open(os.path.join(editor, "package.json"), encoding="utf-8") as f:
    defaults = json.load(f)["contributes"]["configurationDefaults"]["[nuv]"]
if defaults.get("editor.tabSize") != indent:
    faults.append(f"the editor's tab size is {defaults.get('editor.tabSize')}, an indentation level {indent}")

for fault in faults:
    print(fault)
print(f"{len(keywords)} keywords, {len(builtins)} built-in functions: {len(faults)} disagreement(s)")
sys.exit(1 if faults else 0)
