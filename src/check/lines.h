// The hints about how a line is written, which the parser's records no longer show: a number
// given to print with a thousands separator ("print 1,000"), which the comma turns into two
// values printed side by side ("10").
#pragma once

#include "check/program.h"

// Adds those hints for every line of every unit of the program. Raises "out of memory".
void find_line_hints(CheckProgram* program);
