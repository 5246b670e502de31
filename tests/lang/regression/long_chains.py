#!/usr/bin/env python3
"""Long operator chains, as programs too big to keep in the sources: written here at test time.

What failed: evaluation recursed once per operator of a chain (a sum, a product, a comparison's
operands, and, or, indexes), with no stack guard on the way, so a long chain crashed the
interpreter: 5,000,000 terms on one line in the console, 150,000 in an embedder on an 8 MB
stack, 20,000 in the browser, and 30,000 "+1" or 12,000 "and x" in an init whose chain starts
with a call of itself 200 levels deep (every level's chain waits for the next call). Each
program must now give the language's value, in evaluation order and with its short-circuits.

    long_chains.py RUNNER... NUV EDITION

runs the test runner (its command line up to the program: RUNNER..., NUV and EDITION) on each
program, written with its expectation comments into a temporary folder. The runner is the one
of every language test, so both editions, Wine and the Korean error lines work as there.
"""
import os
import subprocess
import sys
import tempfile

DEPTH = 199  # f(199) makes 200 active init calls, the most there may be


def deep(name, what, base, chain, expected, setup=(), shown=None):
    """An init f whose chain starts with f(n - 1), called DEPTH deep from the app, which prints
    f(DEPTH), or shown(f(DEPTH)) with a built-in named shown."""
    call = f"f({DEPTH})" if shown is None else f"{shown}(f({DEPTH}))"
    lines = [f"    # {what}", *setup, "    init f(n):", "        if n == 0:",
             f"            return {base}", *chain, f"    print {call}"]
    return name, lines, [f"# expect: {expected}"]


def product_mod_value(pairs):
    value = 1
    for _ in range(DEPTH):
        for _ in range(pairs):
            value = value * 3 % 1000003
    return value


def ones(count, op="+"):
    return op.join(["1"] * count)


PROGRAMS = [
    deep("deep_sum", "30,000 \"+1\" after the call, at every level",
         "0", ["        return f(n - 1)" + "+1" * 30000], DEPTH * 30000),
    deep("deep_and", "an if whose condition is the call and 12,000 \"and x\"",
         "true", ["        if f(n - 1)" + " and x" * 12000 + ":", "            return true",
                  "        return false"], "true", setup=["    x = true"]),
    deep("deep_or", "or, none of whose operands decides, so every one is evaluated",
         "false", ["        if f(n - 1)" + " or z" * 12000 + ":", "            return true",
                   "        return false"], "false", setup=["    z = false"]),
    deep("deep_product", "* and % alternating, left to right: another order gives another value",
         "1", ["        return f(n - 1)" + " * 3 % 1000003" * 15000],
         product_mod_value(15000)),
    deep("deep_index", "a list holding itself, indexed 30,000 times after the call",
         "l", ["        return f(n - 1)" + "[0]" * 30000], 1,
         setup=["    l = [0]", "    l[0] = l"], shown="len"),
    deep("deep_across_levels", "and over == over + : one left spine through three levels",
         "0", ["        if f(n - 1)" + "+1" * 15000 + " == n * 15000" + " and x" * 15000 + ":",
               "            return n * 15000", "        return -1"],
         DEPTH * 15000, setup=["    x = true"]),
    ("long_line", ["    # the embedder's file: one line of 150,000 terms",
                   "    x = " + ones(150000), "    print x"], ["# expect: 150000"]),
    ("chain_order", [
        "    # operands in order, short-circuits and an error at the end of 20,000-term chains",
        "    init g(v):", "        print v", "        return 1",
        "    x = g(1)" + "+1" * 10000 + "+g(2)" + "+1" * 10000 + "+g(3)",
        "    print x",
        "    print 0" + " and g(4)" * 20000,
        "    print 1" + " or g(5)" * 20000,
        "    print 0" + " or 0" * 20000 + " or g(6)",
        "    print 2" + " * 1 / 1" * 10000 + " - 1 - 1 % 7",
        "    print " + ones(20000) + " == " + ones(20000),
        "    y = " + ones(20000) + "+none",
    ], ["# expect: 1", "# expect: 2", "# expect: 3", "# expect: 20003", "# expect: false",
        "# expect: true", "# expect: 6", "# expect: true", "# expect: 0", "# expect: true",
        "# expect error: chain_order.nuv:13: cannot calculate with none"]),
    ("chain_places", [
        "    # long chains as right operands, in parentheses, as an index assignment's target,",
        "    # and as the conditions of while, a trigger and an else-if",
        "    print 1 + (" + ones(20000) + ")",
        "    print (((" + ones(20000) + ")+" + ones(20000) + ")+" + ones(20000) + ")",
        "    l = [0]", "    l[0] = l",
        "    l" + "[0]" * 20000 + " = 5", "    print l",
        "    c = 0",
        "    trigger c" + " and c" * 20000 + ":", "        print \"fired at \", c",
        "    while c" + "+0" * 20000 + " < 3:", "        c = c + 1",
        "    if c" + " and 0" * 20000 + ":", "        print \"no\"",
        "    else if c" + " or 0" * 20000 + ":", "        print \"yes\"",
    ], ["# expect: 20001", "# expect: 60000", "# expect: [5]", "# expect: fired at 1",
        "# expect: yes"]),
]


def main():
    command = sys.argv[1:]
    if len(command) < 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        for name, body, expectations in PROGRAMS:
            path = os.path.join(folder, name + ".nuv")
            with open(path, "w", encoding="utf-8") as file:
                file.write("\n".join([f"app {name}:", *body, *expectations]) + "\n")
            result = subprocess.run(command + [path], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, encoding="utf-8", errors="replace",
                                    check=False)
            print(f"{name}: {'ok' if result.returncode == 0 else 'FAILED'}")
            if result.returncode != 0:
                print(result.stdout)
                failed.append(name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
