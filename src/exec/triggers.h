// Triggers: conditions with bodies, registered by trigger statements and checked between
// statements.
#pragma once

#include <cstdint>

#include "base/state.h"
#include "parse/records.h"

struct Trigger {
    Unit* unit;        // the unit whose statement registered it; its scope runs condition and body
    Node* condition;   // the trigger statement's condition
    Node* body;        // the trigger statement's body
    int32_t remaining; // checks left (1 to 2e9), or -1 without until
    int32_t line;      // the trigger statement's line, for messages of the condition
    int32_t active;    // 1 until spent; the next compaction removes spent ones
};

// Carries out a trigger statement for unit. Trigger statements never stand inside inits, so the
// until-count is evaluated without a frame.
void register_trigger(Unit* unit, Node* statement);

// One pass over the registered triggers, unless a pass is running already.
void run_trigger_pass();

// The trigger check between statements: one test when no trigger is registered.
inline void check_triggers() {
    if (InterpState.trigger_count != 0) {
        run_trigger_pass();
    }
}
