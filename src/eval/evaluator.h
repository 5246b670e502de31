// The expression evaluator: a recursive walk over expression nodes, with dotted names through
// modules and nested inits, and init calls with their frames.
#pragma once

#include "eval/lookup.h"
#include "parse/records.h"

// The value of the expression node, evaluated for unit with frame (null outside inits).
// Raises every error of evaluation at the current file and line.
Value eval_expression(Unit* unit, Frame* frame, Node* node);

// The truth of a condition (if, while, a trigger's), as value_is_true of its value.
bool eval_condition(Unit* unit, Frame* frame, Node* node);

// Calls init (an init of target) for the call node: evaluates the arguments in the caller's scope
// (unit, frame), checks the count, the depth and the stop flag, and runs the body in target with
// a new frame. Returns the returned value, or none. A null call (a bare init name read as a
// variable) passes no arguments.
Value invoke_init(Unit* unit, Frame* frame, Node* call, InitDef* init, Unit* target);
