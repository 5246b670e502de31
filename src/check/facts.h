// The first pass of a check: what every unit's code does with each name, gathered into the name
// facts (check/program.h) before any hint is looked for.
#pragma once

#include "base/value.h"
#include "check/program.h"

// Fills the facts of every unit from all of its code: its own lines, trigger blocks and inits.
// Records each assignment (where, and whether every one gives a constant text that holds a
// number), each read (by a name, by the unit's own name and a dot, or by another unit's dotted
// path through a module it loads), the parameters, and whether each init returns a value.
// Raises "out of memory".
void gather_facts(CheckProgram* program);

// True when text is a number as num reads one: spaces, an optional "-", digits, optionally "."
// and digits, spaces.
bool text_holds_number(Value text);
