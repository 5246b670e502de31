// The run driver: the one InterpState, run_program with its phases and cleanup, request_stop,
// and raise_error with the error trap. The unwind is a C++ exception of type Unwind that only
// run_program catches; everything a run allocates is reachable from InterpState, so the cleanup
// frees it whichever way the run ended.
#include "run/interp.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "eval/builtins.h"
#include "eval/scope.h"
#include "exec/executor.h"
#include "exec/modules.h"
#include "front/loader.h"
#include "memory/heap.h"

InterpStateRecord InterpState;

const char* const keyword_texts[KEYWORD_COUNT] = {
    "app",    "module", "load", "init",    "return", "print",    "if",   "else", "while",
    "repeat", "for",    "to",   "in",      "break",  "continue", "and",  "or",   "not",
    "true",   "false",  "none", "trigger", "until",  "clear",    "wait", "exit",
};

static_assert(std::size(keyword_texts) == KEYWORD_COUNT, "keyword table out of step with Keyword");

// Phases of a run, in the order a run moves through them.
enum RunPhase : int32_t {
    PHASE_APP,   // the app's body, with module start and running phases inside it
    PHASE_FINAL, // the modules' final phase
    PHASE_DONE,  // nothing left but the cleanup
};

// Room kept free below the deepest frame the interpreter may push, for raise_error and the
// library calls made from the deepest routine. Sanitized builds have much larger frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t STACK_SAFETY_MARGIN = 4 * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t STACK_SAFETY_MARGIN = 4 * 1024 * 1024;
#else
constexpr uintptr_t STACK_SAFETY_MARGIN = 256 * 1024;
#endif
#else
constexpr uintptr_t STACK_SAFETY_MARGIN = 256 * 1024;
#endif

// The lowest stack address that the calling thread may reach before guard_native_stack stops the
// run; 0 (no guard) when the thread's stack cannot be determined.
static uintptr_t native_stack_limit() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return 0;
    }
    void* low = nullptr;
    size_t size = 0;
    int failed = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    if (failed != 0 || low == nullptr) {
        return 0;
    }
    uintptr_t margin = STACK_SAFETY_MARGIN < size / 2 ? STACK_SAFETY_MARGIN : size / 2;
    return reinterpret_cast<uintptr_t>(low) + margin;
}

static void clear_run_state() { static_cast<InterpRunState&>(InterpState) = InterpRunState{}; }

// Interns the keywords, the built-in names and "state", each table in its own order.
static void intern_fixed_names() {
    for (int32_t k = 0; k < KEYWORD_COUNT; k++) {
        const char* text = keyword_texts[k];
        InterpState.keyword_names[k] = intern_name(text, static_cast<int32_t>(std::strlen(text)));
    }
    for (int32_t b = 0; b < BUILTIN_COUNT; b++) {
        const char* text = builtin_texts[b];
        InterpState.builtin_names[b] = intern_name(text, static_cast<int32_t>(std::strlen(text)));
    }
    InterpState.state_name = intern_name("state", 5);
}

bool is_keyword(Name name) {
    for (Name keyword : InterpState.keyword_names) {
        if (keyword == name) {
            return true;
        }
    }
    return false;
}

void begin_run_state(OutputFn output, void* user) {
    clear_run_state();
    InterpState.output = output;
    InterpState.user = user;
    InterpState.stack_limit = native_stack_limit();
    intern_fixed_names();
}

void end_run_state() {
    release_all_frames();
    heap_free(InterpState.triggers);
    heap_free(InterpState.tokens);
    text_buffer_release(&InterpState.print_buffer);
    text_buffer_release(&InterpState.convert_buffer);
    arena_release(&InterpState.arena);
    clear_run_state();
}

void raise_error(MessageId id, ...) {
    char* text = InterpState.error_text;
    const int32_t room = static_cast<int32_t>(sizeof InterpState.error_text);
    const char* file = InterpState.cur_file != nullptr ? InterpState.cur_file : "?";
    int32_t written = InterpState.cur_line > 0
                          ? std::snprintf(text, room, "%.200s:%d: ", file, InterpState.cur_line)
                          : std::snprintf(text, room, "%.200s: ", file);
    if (written < 0) {
        written = 0;
    }
    if (written > room - 1) {
        written = room - 1;
    }
    va_list arguments;
    va_start(arguments, id);
    std::vsnprintf(text + written, static_cast<size_t>(room - written), message_text(id),
                   arguments);
    va_end(arguments);
    throw Unwind{UNWIND_ERROR};
}

void unwind_exit() { throw Unwind{UNWIND_EXIT}; }

// The app phase: load the app whole, then run its body.
static void run_app_phase(const char* path) {
    InterpState.cur_file = path;
    intern_fixed_names();
    seed_random();
    Unit* app = load_unit(path, 1);
    if (exec_block(app, app->body, nullptr) != EXEC_NORMAL) {
        raise_error(MSG_BREAK_OUTSIDE_LOOP);
    }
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
    InterpState.stack_limit = native_stack_limit();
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
            release_all_frames();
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
