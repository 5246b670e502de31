// Variables and scopes: unit variables (one list per unit, in the arena) and the locals of init
// calls (one heap frame per active call).
#pragma once

#include <cstdint>

#include "eval/value.h"
#include "parse/records.h"

// An arena record hanging from Unit.globals, newest first; never removed.
struct GlobalVar {
    Name name;       // the variable's name
    Value value;     // its value
    GlobalVar* next; // the next older variable of the same unit
};

struct LocalVar {
    Name name;   // the local's name
    Value value; // its value
};

// The locals of one active init call. The frame and its locals array are heap blocks, released
// when the call returns or, on an unwind, by the run driver.
struct Frame {
    LocalVar* locals; // null until the first local is bound
    int32_t count;    // locals in use
    int32_t capacity; // slots in locals
    Frame* outer;     // the frame that was innermost when this one was pushed
};

// Binds name to value in the scope of unit and frame (null outside inits): an existing local,
// else an existing unit variable, else a new local (with a frame) or unit variable (without).
// Raises "'%s' is a module name and cannot be a variable" and "'%s' is an init name and cannot be
// a variable" first.
void assign_variable(Unit* unit, Frame* frame, Name name, Value value);

// The value of a bare name in target (the current unit unless a dotted path chose another): the
// frame's locals (only when target is the current unit), a top-level init of target (called with
// no arguments), target's variables, else none.
Value read_variable(Unit* current, Frame* frame, Unit* target, Name name);

// Appends a local to the frame, growing its heap array to 8, then by doubling.
void frame_add_local(Frame* frame, Name name, Value value);

// Finds the unit variable named name, or null.
GlobalVar* find_global(Unit* unit, Name name);

// Sets a unit variable without the name checks (find or create at the front).
void set_global(Unit* unit, Name name, Value value);

// Releases every frame on InterpState.frames, innermost first, and sets call_depth to 0.
void release_all_frames();
