// The interpreter's one global state, the error trap and the keyword table. Every part of the
// interpreter works on InterpState; errors leave through raise_error, and the exit statement
// through unwind_exit, straight back to run_program, which alone knows how the unwind works.
#pragma once

#include <atomic>
#include <cstdint>

#include "eval/builtins.h"
#include "eval/value.h"
#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "memory/names.h"
#include "memory/text_buffer.h"
#include "nuv.h"
#include "run/messages.h"

struct Unit;
struct InitDef;
struct Frame;
struct Trigger;

// Keywords, in the order of InterpState.keyword_names. Keep in step with keyword_texts.
enum Keyword : int32_t {
    KW_APP,
    KW_MODULE,
    KW_LOAD,
    KW_INIT,
    KW_RETURN,
    KW_PRINT,
    KW_IF,
    KW_ELSE,
    KW_WHILE,
    KW_REPEAT,
    KW_FOR,
    KW_TO,
    KW_IN,
    KW_BREAK,
    KW_CONTINUE,
    KW_AND,
    KW_OR,
    KW_NOT,
    KW_TRUE,
    KW_FALSE,
    KW_NONE,
    KW_TRIGGER,
    KW_UNTIL,
    KW_CLEAR,
    KW_WAIT,
    KW_EXIT,
    KEYWORD_COUNT
};

// Texts of the keywords in Keyword order.
extern const char* const keyword_texts[KEYWORD_COUNT];

enum UnwindCode : int32_t {
    UNWIND_ERROR = 1, // from raise_error
    UNWIND_EXIT = 2,  // from the exit statement
};

// What raise_error and unwind_exit throw. Only run_program catches it (unit tests that drive a
// part of the interpreter directly catch it too); nothing in the interpreter may.
struct Unwind {
    UnwindCode code; // why the run unwinds
};

// The part of the state that every run starts and ends with cleared.
struct InterpRunState {
    Arena arena;                // owner of everything the run builds
    OutputFn output;            // the run's output callback
    void* user;                 // passed back with every output call
    char error_text[700];       // the message built by raise_error, prefix included
    const char* cur_file;       // display name of the file read or run, for messages; may be null
    int32_t cur_line;           // current line, 1-based; 0 or less: no line is current
    NameTable names;            // every interned name of the run
    Token* tokens;              // heap: the tokens of the line being parsed
    int32_t token_count;        // tokens of the current line, the final TOK_END included
    int32_t token_capacity;     // records allocated in tokens
    int32_t token_pos;          // the parsers' read cursor
    SourceLine* lines;          // arena: line table of the file being parsed
    int32_t line_count;         // entries filled in lines
    int32_t line_pos;           // the parser's position in lines
    Unit* parsing_unit;         // unit whose file is being parsed
    InitDef* parsing_init;      // innermost init being parsed, null outside inits
    Unit* units;                // registry of loaded modules in load order (not the app)
    Unit* units_tail;           // last unit of the registry
    Frame* frames;              // active call frames, innermost first (heap)
    int32_t call_depth;         // number of active init calls
    Trigger* triggers;          // heap: registered triggers in registration order
    int32_t trigger_count;      // triggers in use
    int32_t trigger_capacity;   // records allocated in triggers
    int32_t in_trigger_check;   // 1 while check_triggers runs
    Value return_value;         // the slot a return statement fills
    TextBuffer print_buffer;    // where print builds its line
    TextBuffer convert_buffer;  // where concatenation and str build texts
    uint64_t random_state;      // state of the random generator
    uintptr_t stack_limit;      // lowest native stack address the run may reach safely
    int32_t expression_nesting; // parser: nesting depth of the expression being parsed
};

// The whole state: the run part plus what survives between runs.
struct InterpStateRecord : InterpRunState {
    std::atomic<int32_t> stop_requested; // set by request_stop; cleared when a run starts
    Name builtin_names[BUILTIN_COUNT];   // interned built-in names, in Builtin order
    Name state_name;                     // interned "state"
    Name keyword_names[KEYWORD_COUNT];   // interned keywords, in Keyword order
};

extern InterpStateRecord InterpState;

// Clears the run state, stores the callback and interns the keywords, the built-in names and
// "state". The first steps of a run; unit tests use it to drive one part of the interpreter.
void begin_run_state(OutputFn output, void* user);

// Releases everything the run holds (frames, heap arrays, buffers, arena) and clears the state.
void end_run_state();

// Reports an error: formats the message of id with the arguments after the prefix
// "%.200s:%d: " (file and line) or "%.200s: " (file alone, when no line is current) into
// InterpState.error_text, cut to 699 bytes, and unwinds to the run driver. Never returns.
[[noreturn]] void raise_error(MessageId id, ...);

// Unwinds to the run driver for the exit statement. Never returns.
[[noreturn]] void unwind_exit();

// The interned Name of a keyword.
inline Name keyword_name(Keyword keyword) { return InterpState.keyword_names[keyword]; }

// True when name is one of the 26 keywords.
bool is_keyword(Name name);

// True when the stop flag is set (read afresh each time).
inline bool stop_is_requested() {
    return InterpState.stop_requested.load(std::memory_order_relaxed) != 0;
}

// Raises "the program nests too deep for the available stack" when the native stack is nearly
// used up. Called at the top of every recursive routine of the parser, evaluator and executor.
inline void guard_native_stack() {
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < InterpState.stack_limit) {
        raise_error(MSG_STACK_EXHAUSTED);
    }
}
