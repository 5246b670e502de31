// The hints about names, after the facts are gathered (check/facts.h): a name read where no
// assignment that can run before it exists, so that it is none (with "did you mean" for a name
// like it, or the init that alone sets it, or a built-in function read without parentheses); a
// dotted read of a module variable that the module never sets; and a variable given a value that
// nothing reads while a name like it is read.
#pragma once

#include "check/program.h"

// Adds those hints for every unit of the program. Raises "out of memory".
void find_name_hints(CheckProgram* program);
