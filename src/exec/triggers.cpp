// Triggers: a trigger statement registers its condition and body in a heap array; every check
// point between statements makes one pass that evaluates each live condition, runs the bodies of
// those that hold, counts down until-counts and then drops spent triggers in place.
#include "exec/triggers.h"

#include "base/limits.h"
#include "base/trap.h"
#include "eval/evaluator.h"
#include "eval/values.h"
#include "exec/executor.h"
#include "memory/heap.h"

// First capacity of the trigger array; it doubles from there.
constexpr int32_t TRIGGERS_FIRST_CAPACITY = 8;

// Makes room for one more trigger, moving the array when it grows.
static void reserve_trigger() {
    if (InterpState.trigger_count < InterpState.trigger_capacity) {
        return;
    }
    int32_t capacity = InterpState.trigger_capacity;
    if (capacity > INT32_MAX / 2) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    capacity = capacity == 0 ? TRIGGERS_FIRST_CAPACITY : capacity * 2;
    InterpState.triggers = static_cast<Trigger*>(heap_resize_or_raise(
        InterpState.triggers, static_cast<uint64_t>(capacity) * sizeof(Trigger)));
    InterpState.trigger_capacity = capacity;
}

void register_trigger(Unit* unit, Node* statement) {
    int32_t remaining = -1;
    if (statement->expr2 != nullptr) {
        remaining = clamp_count(require_number(eval_expression(unit, nullptr, statement->expr2)));
        if (remaining == 0) {
            return; // below 1 or NaN: the statement registers nothing
        }
    }
    reserve_trigger();
    Trigger* trigger = &InterpState.triggers[InterpState.trigger_count++];
    trigger->unit = unit;
    trigger->condition = statement->expr;
    trigger->body = statement->body;
    trigger->remaining = remaining;
    trigger->line = statement->line;
    trigger->active = 1;
}

// Counts one check of the trigger: one without until is spent once it fired; one with until is
// spent at its last check, fired or not.
static void count_check(Trigger* trigger, bool fired) {
    if (trigger->remaining < 0) {
        if (fired) {
            trigger->active = 0;
        }
        return;
    }
    int32_t before = trigger->remaining;
    trigger->remaining = before - 1;
    if (before <= 1) {
        trigger->active = 0;
    }
}

// Evaluates the trigger at position and runs its body when the condition holds. The trigger is
// read from the array again afterwards: a body may register triggers and so move the array.
static void visit_trigger(int32_t position) {
    Trigger trigger = InterpState.triggers[position];
    InterpState.cur_file = trigger.unit->display_name;
    InterpState.cur_line = trigger.line;
    bool fired = eval_condition(trigger.unit, nullptr, trigger.condition);
    if (fired) {
        exec_body(trigger.unit, trigger.body, nullptr);
    }
    count_check(&InterpState.triggers[position], fired);
}

// Moves the live triggers down over the spent ones, keeping their order.
static void compact_triggers() {
    int32_t kept = 0;
    for (int32_t i = 0; i < InterpState.trigger_count; i++) {
        if (InterpState.triggers[i].active != 0) {
            InterpState.triggers[kept++] = InterpState.triggers[i];
        }
    }
    InterpState.trigger_count = kept;
}

// One pass: only the triggers present at its start are visited; those registered by bodies
// during it are kept for the next pass. Statements run by the pass make no nested checks.
void run_trigger_pass() {
    if (InterpState.in_trigger_check != 0) {
        return;
    }
    SavedPosition saved = save_position();
    InterpState.in_trigger_check = 1;
    int32_t visit_count = InterpState.trigger_count;
    for (int32_t i = 0; i < visit_count; i++) {
        if (InterpState.triggers[i].active != 0) {
            visit_trigger(i);
        }
    }
    compact_triggers();
    InterpState.in_trigger_check = 0;
    restore_position(saved);
}
