// The expression evaluator: a recursive walk over expression nodes, with dotted names through
// modules and nested inits, and init calls with their frames; and the read rule of variables,
// in full (find_variable) and as the inline fast path (eval_variable). evaluator.cpp says which
// fast paths stand for which full rules.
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

// The read rule of a bare name, in full: where a name read in current's code is found in target
// (the current unit unless a dotted path chose another): the frame's local (only when target is
// current), else, for a top-level init of target, null with *init set (the caller calls it), else
// target's variable, else none.
inline const Value* find_variable(const Unit* current, const Frame* frame, const Unit* target,
                                  const UnitName* entry, int32_t slot, InitDef** init) {
    static constexpr Value NONE = make_none();
    if (frame != nullptr && slot >= 0 && target == current &&
        frame->slots[slot].type != VAL_UNBOUND) {
        return &frame->slots[slot];
    }
    if (entry->init != nullptr && entry->init->parent == nullptr) {
        *init = entry->init;
        return nullptr;
    }
    return entry->is_variable ? &entry->value : &NONE;
}

// A single name without parentheses (EX_VARIABLE) read in unit's code with frame, by the full
// rule (find_variable, with the init called): the local, a top-level init (called), the unit
// variable, or none. Raises "'%s' is a module name..." for a module's name.
Value read_variable(Unit* unit, Frame* frame, Node* node);

// Fast path of read_variable, which must answer exactly as it does: a bound local and a name with
// no init are read inline (target is the current unit here, so find_variable's local comes first
// and its init case cannot apply); a module's name, and an init's, go to the full rule.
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

// Fast path of eval_expression, which must answer exactly as it does: constants, variables and
// calls of an init already found are answered without its switch.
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
