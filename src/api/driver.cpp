// The run driver: the one InterpState, run_program with its phases and cleanup, and request_stop.
// Everything a run allocates is reachable from InterpState, so the cleanup frees it whichever way
// the run ended: by its end, an error, exit, or an exception thrown by the host's callback. One
// run at a time: a second run_program while one is under way is refused before it touches the
// state.
#include "api/driver.h"

#include <atomic>
#include <cstdio>

#include "base/state.h"
#include "base/trap.h"
#include "eval/builtins.h"
#include "eval/lookup.h"
#include "exec/executor.h"
#include "exec/modules.h"
#include "front/keywords.h"
#include "front/source.h"
#include "memory/heap.h"
#include "parse/loader.h"
#include "platform/platform.h"

InterpStateRecord InterpState;

// Set while a run is under way, from before its state is touched until after it is cleared again.
static std::atomic<bool> run_under_way{false};

// Phases of a run, in the order a run moves through them.
enum RunPhase : int32_t {
    PHASE_APP,   // the app's body, with module start and running phases inside it
    PHASE_FINAL, // the modules' final phase
    PHASE_DONE,  // nothing left but the cleanup
};

static void clear_run_state() { static_cast<InterpRunState&>(InterpState) = InterpRunState{}; }

// Arms the stack guard for the calling thread's stack, as far as the platform can tell it.
static void guard_this_thread() {
    uintptr_t low = 0;
    uint64_t size = 0;
    bool known = platform_stack_bounds(&low, &size);
    arm_stack_guard(known, low, size);
}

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
    guard_this_thread();
    intern_fixed_names();
}

void end_run_state() {
    release_frames();
    heap_free(InterpState.triggers);
    heap_free(InterpState.tokens);
    heap_free(InterpState.text_caches);
    heap_free(InterpState.list_measures);
    text_buffer_release(&InterpState.print_buffer);
    text_buffer_release(&InterpState.convert_buffer);
    arena_release(&InterpState.arena);
    clear_run_state();
}

// The app phase: load the app whole, then run its body. A null path names no file, like a
// missing one; with no file current, the message names "?".
static void run_app_phase(const char* path) {
    InterpState.cur_file = path;
    intern_fixed_names();
    seed_random();
    if (path == nullptr) {
        raise_error(MSG_CANNOT_OPEN_FILE);
    }
    Unit* app = load_unit(path, 1);
    exec_body(app, app->body, nullptr);
}

// Stands in for a missing callback, so that a run without one is quiet instead of crashing.
static void discard_output(const char*, int32_t, void*) {}

// Tells the caller of a refused run, through its own callback, in the form of an error about its
// file as a whole. The text is built here: the state's error text belongs to the run under way.
static void refuse_run(const char* path, OutputFn output, void* user) {
    char text[sizeof InterpState.error_text];
    std::snprintf(text, sizeof text, "%.200s: %s", path != nullptr ? display_name_of(path) : "?",
                  message_text(MSG_ALREADY_RUNNING));
    output(text, OUTPUT_ERROR, user);
}

// Sets the heap's budget from what bounds the process's memory as the run starts, its stack
// already in place.
static void set_heap_budget() {
    MemoryBounds bounds = {NO_MEMORY_BOUND, NO_MEMORY_BOUND, NO_MEMORY_BOUND};
    platform_memory_bounds(&bounds);
    heap_budget = heap_budget_for(&bounds);
}

// One run from a clear state to a clear state; the phases, the trap and the cleanup.
static int32_t run_guarded(const char* path, OutputFn output, void* user) {
    clear_run_state();
    InterpState.output = output;
    InterpState.user = user;
    InterpState.stop_requested.store(0, std::memory_order_relaxed);
    guard_this_thread();
    set_heap_budget();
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

extern "C" int32_t run_program(const char* path, OutputFn output, void* user) {
    if (output == nullptr) {
        output = discard_output;
    }
    bool idle = false;
    if (!run_under_way.compare_exchange_strong(idle, true, std::memory_order_acquire)) {
        refuse_run(path, output, user);
        return 1;
    }
    int32_t result = 1;
    try {
        result = run_guarded(path, output, user);
    } catch (...) {
        // Only the callback throws anything but an unwind: the run ends where it was, with
        // everything released, and the exception goes on to the caller.
        end_run_state();
        run_under_way.store(false, std::memory_order_release);
        throw;
    }
    run_under_way.store(false, std::memory_order_release);
    return result;
}

extern "C" void request_stop(void) {
    InterpState.stop_requested.store(1, std::memory_order_relaxed);
}
