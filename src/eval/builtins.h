// The eleven built-in functions and the random generator behind random. They are not keywords:
// a call with parentheses on one name that is no init of the unit reaches them by the name's tag.
#pragma once

#include <cstdint>

#include "eval/values.h"

enum Builtin : int32_t {
    BUILTIN_SQRT = 0,
    BUILTIN_ABS = 1,
    BUILTIN_MIN = 2,
    BUILTIN_MAX = 3,
    BUILTIN_FLOOR = 4,
    BUILTIN_ROUND = 5,
    BUILTIN_RANDOM = 6,
    BUILTIN_LEN = 7,
    BUILTIN_NUM = 8,
    BUILTIN_STR = 9,
    BUILTIN_ADD = 10,
    BUILTIN_COUNT = 11,
};

// Interns the built-in names in Builtin order and tags them, so that a call can tell a built-in
// by its name's tag. Part of every run's start, after the keywords.
void intern_builtin_names();

// The name of a built-in, for messages.
const char* builtin_text(Builtin builtin);

// Calls the built-in with its already evaluated arguments: count check, then types from the
// first argument, then the operation. Raises the built-ins' errors.
Value call_builtin(Builtin builtin, const Value* args, int32_t arg_count);

// Seeds InterpState.random_state from the wall clock and a steady clock at their finest, the
// process id, the time in seconds, the processor time and a stack address.
void seed_random();

// The seed made of the count values at sources, mixed in order so that a change of any bit of
// any value changes the whole seed; never 0.
uint64_t random_seed_from(const uint64_t* sources, int32_t count);

// Advances InterpState.random_state one xorshift64* step and returns the new state.
uint64_t random_step();

// Maps a generator output to a whole number from low to high inclusive (low <= high, both whole).
double random_in_range(uint64_t output, double low, double high);
