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

// Runs a whole body, in which a break or continue has no loop left to end: the app's body, a
// module phase or a trigger body (without a frame) or an init's body (with its call's frame).
// Returns EXEC_NORMAL or EXEC_RETURN; a pending break or continue raises "break and continue can
// only be used inside a loop".
ExecResult exec_body(Unit* unit, Node* first, Frame* frame);
