#!/usr/bin/env python3
"""Scaling cases: each generated program is run at size n and at size 10n, and the time per
operation is compared. A ratio near 1 means each operation costs the same whatever the size; a
ratio near 10 means each operation walks something as long as the program or its data.

Usage: scaling.py NUV [--quick]   (--quick runs n/10 and n, for trying the script out)
"""
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TIMEOUT = 40.0  # seconds; a run that takes longer is reported as "over 40 s"
PASSES = 12  # readings of the whole text in the text index case


def text_index(n):
    """A `while i < len(t)` loop reading t[i] over a text of n characters, built by doubling,
    run PASSES times."""
    src = f"""app textindex:
    piece = "abcdefghij"
    k = {n // 10}
    t = ""
    while k > 0:
        if k % 2 == 1:
            t = t + piece
        piece = piece + piece
        k = floor(k / 2)
    hits = 0
    repeat {PASSES}:
        i = 0
        while i < len(t):
            if t[i] == "c":
                hits = hits + 1
            i = i + 1
    print "checksum ", hits
"""
    return src, f"checksum {PASSES * (n // 10)}"


def parse_inits(n):
    """An app of n inits, three lines each, of which one is called: the run is mostly parsing."""
    lines = ["app parseinits:"]
    for k in range(n):
        lines += [f"    init f{k}(a, b):", f"        c = a * {k} + b", "        return c"]
    lines.append(f'    print "checksum ", f{n - 1}(1, 0)')
    return "\n".join(lines) + "\n", f"checksum {n - 1}"


def variables(n):
    """100n iterations of variable reads and assignments in a unit with n inits and n other
    variables; the loop's variables are made first, so they are the oldest of the unit."""
    iterations = 100 * n
    lines = ["app variables:", "    x = 0", "    y = 0"]
    for k in range(n):
        lines += [f"    init g{k}(p):", f"        return p + {k}"]
    lines += [f"    v{k} = {k}" for k in range(n)]
    lines += [f"    repeat {iterations}:", "        x = x + 1", "        y = y + x % 3",
              '    print "checksum ", y']
    y = sum(x % 3 for x in range(1, iterations + 1))
    return "\n".join(lines) + "\n", f"checksum {y}"


def module_chain(n):
    """A chain of n modules, each loading the next at its start: every load looks the module up
    in the run's registry of loaded modules first. The app's file is returned, the modules' files
    in a dict by name."""
    modules = {}
    for k in range(n):
        lines = [f"module m{k}:"]
        if k + 1 < n:
            lines += [f"    load m{k + 1}.nuv", f"    depth = m{k + 1}.depth + 1"]
        else:
            lines.append("    depth = 1")
        modules[f"m{k}.nuv"] = "\n".join(lines) + "\n"
    src = 'app modulechain:\n    load m0.nuv\n    print "checksum ", m0.depth\n'
    return src, f"checksum {n}", modules


# name, what one operation is, n, generator, operations at size n. A generator returns the app's
# source and the last line it must print, and may add a dict of module files by name. The sizes
# make the n run take a good part of a second where operations cost the same at every size, well
# above the noise of starting a process; where each operation walked the whole text, all the
# names or all the modules, the 10n run would cost 100 times the n run and end at the timeout.
CASES = [
    ("text index", "character read", 100000, text_index, lambda n: PASSES * n),
    ("parse inits", "init parsed", 40000, parse_inits, lambda n: n),
    ("variables", "loop iteration", 5000, variables, lambda n: 100 * n),
    ("module chain", "module loaded", 5000, module_chain, lambda n: n),
]


def run_once(nuv, path, expected):
    """Wall time of one run in seconds, or None past the timeout; fails on a wrong checksum."""
    start = time.perf_counter()
    try:
        out = subprocess.run([nuv, str(path)], capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    elapsed = time.perf_counter() - start
    lines = out.stdout.splitlines()
    if out.returncode != 0 or not lines or lines[-1] != expected:
        sys.exit(f"scaling: {path.name} printed {out.stdout[-200:]!r}{out.stderr[-200:]!r}, "
                 f"expected {expected!r}")
    return elapsed


def timed(nuv, path, expected):
    """Median of five runs, or of one when a run takes more than two seconds."""
    runs = [run_once(nuv, path, expected)]
    if runs[0] is not None and runs[0] <= 2.0:
        runs += [run_once(nuv, path, expected) for _ in range(4)]
    return None if None in runs else statistics.median(runs)


def main():
    nuv = sys.argv[1]
    quick = "--quick" in sys.argv[2:]
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        empty = work / "empty.nuv"
        empty.write_text('app empty:\n    print "checksum 0"\n')
        # The start and end of a process are taken off every time, so that at small sizes
        # the time per operation is not mostly start-up.
        startup = statistics.median(run_once(nuv, empty, "checksum 0") for _ in range(5))
        print(f"{'scaling case':<13} {'one operation':<15} {'n':>7} {'per op at n':>12} "
              f"{'per op at 10n':>14} {'ratio':>7}")
        for name, unit, n, generate, operations in CASES:
            if quick:
                n //= 10
            per_op = []
            for size in (n, 10 * n):
                src, expected, *rest = generate(size)
                modules = rest[0] if rest else {}  # the files beside the app's, by name
                stem = src.split()[1].rstrip(":")
                folder = work / f"{stem}{size}"
                folder.mkdir()
                path = folder / f"{stem}.nuv"
                path.write_text(src)
                for file_name, text in modules.items():
                    (folder / file_name).write_text(text)
                seconds = timed(nuv, path, expected)
                per_op.append(None if seconds is None
                              else max(seconds - startup, 0.0) / operations(size))
            small, large = per_op
            shown = [f"{t * 1e9:.0f} ns" if t is not None else f"over {TIMEOUT:.0f} s"
                     for t in per_op]
            ratio = f"{large / small:.2f}" if small and large is not None else "-"
            print(f"{name:<13} {unit:<15} {n:>7} {shown[0]:>12} {shown[1]:>14} {ratio:>7}")


if __name__ == "__main__":
    main()
