// Name look-up at run time: the frames of init calls, the registry of loaded modules, and the
// assignment rule of variables (the read rule, which may call an init, is the evaluator's, beside
// its fast path in eval/evaluator.h). The entries these rules work on are made by the parser
// (parse/unit_names.h), one per name a statement uses, so at run time a variable read or an
// assignment costs the same however many inits, variables, modules or names a unit has.
// Keywords and built-in names are recognised by their tags (front/keywords.h, memory/names.h).
#pragma once

#include <cstdint>

#include "base/state.h"
#include "base/value.h"
#include "parse/records.h"
#include "parse/unit_names.h"

// The locals of one active init call: one value per slot of the init (InitDef.slot_names),
// VAL_UNBOUND where no local of that name is bound yet. Frames are kept in a pool, one per call
// depth, and reused by every call at that depth.
struct Frame {
    Value* slots;     // heap: room for capacity values
    int32_t capacity; // values allocated in slots
    Value result;     // what the call's return statement gave
};

// The module named name among those that unit's load statements reached, or null.
Unit* find_loaded_module(const Unit* unit, Name name);

// Records that unit's load statements reached module.
void add_loaded_module(Unit* unit, Unit* module);

// The module of the run's registry named name, or null. Costs the same however many modules
// the run has loaded.
Unit* find_registered_module(Name name);

// Appends a module to the registry, in load order; its name must be new to the registry.
// Raises "out of memory".
void register_module(Unit* module);

// Sets a unit variable without the name checks (find or create).
void set_unit_variable(Unit* unit, Name name, Value value);

// Binds a value to a name written in unit's code, whose entry and local slot the parser found:
// an existing local, else an existing unit variable, else a new local (in a frame) or unit
// variable (without one). Raises "'%s' is a module name and cannot be a variable" and "'%s' is an
// init name and cannot be a variable" first.

// Raises the message for a name that cannot be a variable in unit: a module's or an init's.
[[noreturn]] void refuse_variable_name(const UnitName* entry);

inline void assign_variable(Unit* unit, Frame* frame, UnitName* entry, int32_t slot, Value value) {
    if (entry->module != nullptr || entry->init != nullptr || entry->name == unit->name) {
        refuse_variable_name(entry);
    }
    if (frame == nullptr) {
        entry->is_variable = 1;
        entry->value = value;
        return;
    }
    // An init writes to an existing unit variable and cannot hide it with a local.
    Value* local = &frame->slots[slot];
    if (local->type == VAL_UNBOUND && entry->is_variable) {
        entry->value = value;
    } else {
        *local = value;
    }
}

// Makes the pool (on the first call) and the frame at the next depth big enough for init.
// Raises "out of memory".
void prepare_frame(const InitDef* init);

// A frame for a call of init at the next depth, with every slot unbound. The caller has checked
// the depth limit. Raises "out of memory".
inline Frame* push_frame(const InitDef* init) {
    if (InterpState.frame_pool == nullptr ||
        InterpState.frame_pool[InterpState.call_depth].capacity < init->slot_count) {
        prepare_frame(init);
    }
    Frame* frame = &InterpState.frame_pool[InterpState.call_depth];
    for (int32_t i = 0; i < init->slot_count; i++) {
        frame->slots[i].type = VAL_UNBOUND;
    }
    InterpState.call_depth += 1;
    return frame;
}

// Leaves the innermost frame (its storage stays for the next call at that depth).
inline void pop_frame() { InterpState.call_depth -= 1; }

// Releases the frame pool at the end of a run.
void release_frames();
