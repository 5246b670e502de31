#!/usr/bin/env python3
"""Prints the include graph of src/ by module (a header and the source of the same name count as
one module): every circle of modules that include each other, largest first, which folders
depend on which, and the layers of folders. With --check, prints only what breaks the layers and
exits with status 1 when anything does: a folder that includes a folder of a layer above its own,
or a folder that belongs to no layer.
Usage: tools/include_graph.py [--check] [SOURCE_ROOT] (default: src of this checkout)."""
import os
import re
import sys

# The layers of src/, from the bottom up. A folder may include its own layer's folders and every
# layer below; the folders of one layer depend on each other by design.
LAYERS = [
    # The state holds the arena, the name table and the text buffer by value, and they work on it.
    ["base", "memory"],
    ["platform"],
    ["front"],
    ["parse"],
    # The tree walk: evaluating a call runs an init's statements, and statements evaluate
    # expressions, load modules and fire triggers.
    ["eval", "exec"],
    ["api"],
    # The exercise format and the comparison of a program's output with it, for the exercise
    # checker; apart from the interpreter, and worded through the catalogue above.
    ["exercise"],
    # The checker reads a program with the parser and looks for mistakes the language accepts; it
    # sets the state up and clears it with the run driver's first and last steps.
    ["check"],
    ["catalogue"],
    ["host"],
]

arguments = [a for a in sys.argv[1:] if a != "--check"]
check_only = "--check" in sys.argv[1:]
root = arguments[0] if arguments else os.path.join(os.path.dirname(__file__), "..", "src")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

modules = {}  # module name ("eval/value") -> set of included module names
for folder, _, files in os.walk(root):
    for file in files:
        stem, ext = os.path.splitext(file)
        if ext not in (".h", ".cpp"):
            continue
        path = os.path.join(folder, file)
        module = os.path.relpath(os.path.join(folder, stem), root)
        deps = modules.setdefault(module, set())
        with open(path, encoding="utf-8") as f:
            for target in include.findall(f.read()):
                name = os.path.splitext(target)[0]
                if os.path.exists(os.path.join(root, target)) and name != module:
                    deps.add(name)

# Strongly connected components (Tarjan), iteratively.
index, low, on_stack, stack, circles, counter = {}, {}, set(), [], [], [0]
def visit(start):
    work = [(start, iter(sorted(modules.get(start, ()))))]
    index[start] = low[start] = counter[0]; counter[0] += 1
    stack.append(start); on_stack.add(start)
    while work:
        node, edges = work[-1]
        advanced = False
        for nxt in edges:
            if nxt not in index:
                index[nxt] = low[nxt] = counter[0]; counter[0] += 1
                stack.append(nxt); on_stack.add(nxt)
                work.append((nxt, iter(sorted(modules.get(nxt, ())))))
                advanced = True
                break
            if nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if advanced:
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[node])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop(); on_stack.discard(member); component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                circles.append(sorted(component))
for module in sorted(modules):
    if module not in index:
        visit(module)

layer_of = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
folder_of = lambda m: m.split("/")[0]
breaks = []
for module in sorted(modules):
    folder = folder_of(module)
    if folder not in layer_of:
        breaks.append(f"{module}: folder {folder} belongs to no layer")
        continue
    for dep in sorted(modules[module]):
        if layer_of.get(folder_of(dep), -1) > layer_of[folder]:
            breaks.append(f"{module} includes {dep}, from a layer above its own")
if check_only:
    for line in breaks:
        print(line)
    print(f"{len(modules)} modules, {len(breaks)} include(s) against the layers")
    sys.exit(1 if breaks else 0)

print(f"{len(modules)} modules")
circles.sort(key=len, reverse=True)
if not circles:
    print("no circles")
for circle in circles:
    print(f"circle of {len(circle)}: {' '.join(circle)}")

folder_deps = {}
for module, deps in modules.items():
    for dep in deps:
        if folder_of(dep) != folder_of(module):
            folder_deps.setdefault(folder_of(module), set()).add(folder_of(dep))
print("folder dependencies:")
for folder in sorted(folder_deps):
    print(f"  {folder} -> {' '.join(sorted(folder_deps[folder]))}")
print("layers, from the top:")
for folders in reversed(LAYERS):
    print(f"  {' '.join(folders)}")
for line in breaks:
    print(f"against the layers: {line}")
