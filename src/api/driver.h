// The run driver: run_program and request_stop (declared for embedders in nuv.h), and the first
// and last steps of a run, which unit tests use to drive one part of the interpreter directly.
#pragma once

#include "nuv.h"

// Clears the run state, stores the callback, arms the stack guard and interns the keywords, the
// built-in names and "state".
void begin_run_state(OutputFn output, void* user);

// Releases everything the run holds (frames, heap arrays, buffers, arena) and clears the state.
void end_run_state();
