// The expression evaluator: a recursive walk over expression nodes, with dotted names through
// modules and nested inits, and init calls with their frames.
#pragma once

#include "eval/lookup.h"
#include "parse/records.h"

// The value of the expression node, evaluated for unit with frame (null outside inits).
// Raises every error of evaluation at the current file and line.
Value eval_expression(Unit* unit, Frame* frame, Node* node);

// Calls init (an init of target) for the call node: evaluates the arguments in the caller's scope
// (unit, frame), checks the count, the depth and the stop flag, and runs the body in target with
// a new frame. Returns the returned value, or none. A null call (a bare init name read as a
// variable) passes no arguments.
Value invoke_init(Unit* unit, Frame* frame, Node* call, InitDef* init, Unit* target);

// A single name without parentheses (EX_VARIABLE) read in unit's code with frame, by the full
// rule: the local, a top-level init (called), the unit variable, or none.
Value read_variable(Unit* unit, Frame* frame, Node* node);

// The same, with the common cases (a bound local, a unit variable) answered without a call.
inline Value eval_variable(Unit* unit, Frame* frame, Node* node) {
    const UnitName* entry = node->entry;
    if (entry->module == nullptr) {
        if (frame != nullptr && node->slot >= 0) {
            const Value& local = frame->slots[node->slot];
            if (local.type != VAL_UNBOUND) {
                return local;
            }
        }
        if (entry->init == nullptr) {
            return entry->is_variable ? entry->value : make_none();
        }
    }
    return read_variable(unit, frame, node);
}

// eval_expression, with constants and variables answered without a call and a known init
// called at once.
inline Value eval_operand(Unit* unit, Frame* frame, Node* node) {
    switch (node->kind) {
    case EX_CONST:
        return node->constant;
    case EX_VARIABLE:
        return eval_variable(unit, frame, node);
    case EX_CALL:
        return invoke_init(unit, frame, node, node->cached_init, node->cached_target);
    default:
        return eval_expression(unit, frame, node);
    }
}

// The truth of a condition (if, while, a trigger's), as value_is_true of its value.
bool eval_condition(Unit* unit, Frame* frame, Node* node);

// Calls init (an init of target) for the call node: evaluates the arguments in the caller's scope
// (unit, frame), checks the count, the depth and the stop flag, and runs the body in target with
// a new frame. Returns the returned value, or none. A null call (a bare init name read as a
// variable) passes no arguments.
Value invoke_init(Unit* unit, Frame* frame, Node* call, InitDef* init, Unit* target);
