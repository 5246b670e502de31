// The error trap: how every part of the interpreter reports an error (raise_error) or leaves for
// the exit statement (unwind_exit), straight back to the run driver, which alone catches the
// unwind. Also the native stack guard of the recursive routines. This header depends on nothing
// but the message identifiers, so every folder may include it.
#pragma once

#include <cstdint>

#include "base/messages.h"

enum UnwindCode : int32_t {
    UNWIND_ERROR = 1, // from raise_error
    UNWIND_EXIT = 2,  // from the exit statement
};

// What raise_error and unwind_exit throw. Only run_program catches it (unit tests that drive a
// part of the interpreter directly catch it too); nothing in the interpreter may.
struct Unwind {
    UnwindCode code; // why the run unwinds
};

// Reports an error: formats the message of id with the arguments after the prefix
// "%.200s:%d: " (file and line) or "%.200s: " (file alone, when no line is current) into
// InterpState.error_text, cut to 699 bytes, and unwinds to the run driver. Never returns.
// The id is passed as an int so that the arguments after it can be read portably.
[[noreturn]] void raise_error(int32_t id, ...);

// Unwinds to the run driver for the exit statement. Never returns.
[[noreturn]] void unwind_exit();

// The lowest native stack address the run may reach safely; 0 while no run has measured it.
extern uintptr_t native_stack_floor;

// Sets native_stack_floor for the run about to start from the calling thread's stack, which
// starts at low and holds size bytes; known is false when the platform cannot tell them (no guard).
void arm_stack_guard(bool known, uintptr_t low, uint64_t size);

// The native stack's current position. On x86-64 it is read from the stack pointer, which costs
// the calling routine no frame pointer.
inline uintptr_t native_stack_position() {
#if defined(__x86_64__)
    uintptr_t position;
    asm volatile("mov %%rsp, %0" : "=r"(position));
    return position;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// Raises "the program nests too deep for the available stack" when the native stack is nearly
// used up. Called by the routines through which the native stack can grow without bound: the
// parsers (which every loaded module passes through), init calls, the evaluator's routines that
// recurse (all but those of the operators, and, or and indexes, which recurse through a bounded
// number of nodes: FOLD_HEIGHT in parse/records.h) and the text form of values. Between two of
// these calls the stack grows by a bounded amount (at most 100 block levels and FOLD_HEIGHT
// expression nodes), which the guard's margin holds.
inline void guard_native_stack() {
    if (native_stack_position() < native_stack_floor) {
        raise_error(MSG_STACK_EXHAUSTED);
    }
}
