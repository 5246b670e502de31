// The run driver: the one InterpState, run_program with its phases and cleanup, and request_stop.
// Everything a run allocates is reachable from InterpState, so the cleanup frees it whichever way
// the run ended.
#include "run/driver.h"

#include "eval/builtins.h"
#include "eval/lookup.h"
#include "exec/executor.h"
#include "exec/modules.h"
#include "front/keywords.h"
#include "memory/heap.h"
#include "parse/loader.h"
#include "run/state.h"
#include "run/trap.h"

InterpStateRecord InterpState;

// Phases of a run, in the order a run moves through them.
enum RunPhase : int32_t {
    PHASE_APP,   // the app's body, with module start and running phases inside it
    PHASE_FINAL, // the modules' final phase
    PHASE_DONE,  // nothing left but the cleanup
};

static void clear_run_state() { static_cast<InterpRunState&>(InterpState) = InterpRunState{}; }

// Interns the keywords, the built-in names and "state", each table in its own order.
static void intern_fixed_names() {
    intern_keywords();
    intern_builtin_names();
    intern_state_name();
}

void begin_run_state(OutputFn output, void* user) {
    clear_run_state();
    InterpState.output = output;
    InterpState.user = user;
    arm_stack_guard();
    intern_fixed_names();
}

void end_run_state() {
    release_frames();
    heap_free(InterpState.triggers);
    heap_free(InterpState.tokens);
    heap_free(InterpState.text_caches);
    text_buffer_release(&InterpState.print_buffer);
    text_buffer_release(&InterpState.convert_buffer);
    arena_release(&InterpState.arena);
    clear_run_state();
}

// The app phase: load the app whole, then run its body.
static void run_app_phase(const char* path) {
    InterpState.cur_file = path;
    intern_fixed_names();
    seed_random();
    Unit* app = load_unit(path, 1);
    exec_body(app, app->body, nullptr);
}

// Stands in for a missing callback, so that a run without one is quiet instead of crashing.
static void discard_output(const char*, int32_t, void*) {}

extern "C" int32_t run_program(const char* path, OutputFn output, void* user) {
    if (output == nullptr) {
        output = discard_output;
    }
    clear_run_state();
    InterpState.output = output;
    InterpState.user = user;
    InterpState.stop_requested.store(0, std::memory_order_relaxed);
    arm_stack_guard();
    int32_t result = 0;
    RunPhase phase = PHASE_APP;
    while (phase != PHASE_DONE) {
        try {
            if (phase == PHASE_APP) {
                run_app_phase(path);
                phase = PHASE_FINAL;
            }
            run_final_phase();
            phase = PHASE_DONE;
        } catch (const Unwind& unwind) {
            if (unwind.code == UNWIND_ERROR) {
                output(InterpState.error_text, OUTPUT_ERROR, user);
                result = 1;
                break;
            }
            // exit: abandon every call in progress; from the app phase the modules still get
            // their final phase, from the final phase the run ends at once.
            InterpState.call_depth = 0;
            InterpState.in_trigger_check = 0;
            phase = phase == PHASE_APP ? PHASE_FINAL : PHASE_DONE;
        }
    }
    end_run_state();
    return result;
}

extern "C" void request_stop(void) {
    InterpState.stop_requested.store(1, std::memory_order_relaxed);
}
