// The hints about the shape of what is written, after the facts are gathered (check/facts.h):
// "x == A or B" with B alone; a text holding a number joined to or compared with a number
// (written out, or through a variable that only ever holds such a text); == or != with a list
// written out; a statement after return, break, continue or exit in its block; a trigger whose
// condition reads nothing; a counting for loop from a larger constant to a smaller one; the value
// of an init that never returns one, or of add, used; a line whose value is kept nowhere; and a
// nested init called by its own name.
#pragma once

#include "check/program.h"

// Adds those hints for every unit of the program. Raises "out of memory".
void find_shape_hints(CheckProgram* program);
