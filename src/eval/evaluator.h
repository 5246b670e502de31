// The expression evaluator: a recursive walk over expression nodes, with dotted names through
// modules and nested inits, and init calls with their frames.
#pragma once

#include "eval/scope.h"
#include "parse/records.h"

// At most this many init calls may be active at once.
constexpr int32_t MAX_CALL_DEPTH = 200;

// The value of the expression node, evaluated for unit with frame (null outside inits).
// Raises every error of evaluation at the current file and line.
Value eval_expression(Unit* unit, Frame* frame, Node* node);

// Calls init (an init of target) for the call node: evaluates the arguments in the caller's scope
// (unit, frame), checks the count, the depth and the stop flag, and runs the body in target with
// a new frame. Returns the returned value, or none. A null call (a bare init name read as a
// variable) passes no arguments.
Value invoke_init(Unit* unit, Frame* frame, Node* call, InitDef* init, Unit* target);

// The top-level init of unit named name, or null.
InitDef* find_top_level_init(Unit* unit, Name name);

// The init of unit named name at any nesting, or null.
InitDef* find_any_init(Unit* unit, Name name);

// Raises "cannot calculate with none" for none and "this calculation needs a number" for any
// other non-number; returns the number otherwise.
double require_number(Value value);
