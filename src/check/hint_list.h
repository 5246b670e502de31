// The hints of a check: adding one with its text in the edition's language, putting them in the
// order they are shown, and writing the values and names a hint quotes as a program writes them.
#pragma once

#include <cstdint>

#include "base/value.h"
#include "check/program.h"
#include "parse/records.h"

// Appends a hint about unit's line with the catalogue text of id (a HintId) formatted with the
// arguments, and returns it, without a suggestion. Raises "out of memory".
Hint* add_hint(CheckProgram* program, const CheckUnit* unit, int32_t line, int32_t id, ...);

// Gives hint the suggestion of id (a HintId from HINT_FIRST_SUGGESTION on) formatted with the
// arguments. Raises "out of memory".
void suggest(Hint* hint, int32_t id, ...);

// Puts the hints in the order of the units, then of the lines, then of their ids, and drops a
// hint that repeats one of the same unit, line and text.
void sort_hints(CheckProgram* program);

// The constant as a program writes it: a text in quotes with its escapes (a long one cut after
// 40 bytes with "..." before the closing quote), a number in its printed form, true, false or
// none. In the arena.
const char* write_constant(Value value);

// A plain expression as the program writes it: a constant, a name, or a dotted path without
// parentheses; null for anything else. In the arena.
const char* write_simple(const Node* node);

// A name path (EX_VARIABLE or EX_NAME) as written, its parts joined by dots, without arguments.
const char* write_path(const Node* node);
