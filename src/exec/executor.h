// The statement executor: runs statement lists directly from the tree.
#pragma once

#include "eval/lookup.h"
#include "parse/records.h"

// How a statement list ended.
enum ExecResult : int32_t {
    EXEC_NORMAL = 0,
    EXEC_BREAK = 1,
    EXEC_CONTINUE = 2,
    EXEC_RETURN = 3, // the value is in the frame's result
};

// Runs the list starting at first (may be null) for unit with frame (null outside inits).
// Makes each statement's file and line current before running it. Raises every run-time error;
// exit unwinds from here straight to the run driver.
ExecResult exec_block(Unit* unit, Node* first, Frame* frame);

// Runs a body in which a break or continue has no loop to end: from a module phase, a trigger or
// the app's body. A result other than EXEC_NORMAL raises "break and continue can only be used
// inside a loop".
void exec_body_outside_loops(Unit* unit, Node* first);
