// The interpreter's one global state. Every part works on InterpState; the record holds the
// memory facilities by value and every other folder's records by pointer only, so this header
// ties no folder to another. The names interned at every run start (keywords, built-in names,
// "state") live with their owners and survive between runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "memory/arena.h"
#include "memory/names.h"
#include "memory/text_buffer.h"
#include "nuv.h"

struct Token;
struct SourceLine;
struct Unit;
struct InitDef;
struct Frame;
struct Trigger;
struct TextCache;
struct ListMeasure;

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
    int32_t expression_nesting; // parser: nesting depth of the expression being parsed
    Unit* units;                // registry of loaded modules in load order (not the app)
    Unit* units_tail;           // last unit of the registry
    Unit** module_slots;        // arena: the registry's modules by name, open-addressed
    uint32_t module_mask;       // slots in module_slots minus 1; the count is a power of two
    uint32_t module_count;      // modules in the registry
    Frame* frame_pool;          // heap: one frame per call depth, reused by every call there
    int32_t call_depth;         // number of active init calls
    Trigger* triggers;          // heap: registered triggers in registration order
    int32_t trigger_count;      // triggers in use
    int32_t trigger_capacity;   // records allocated in triggers
    int32_t in_trigger_check;   // 1 while check_triggers runs
    TextBuffer print_buffer;    // where print builds its line
    TextBuffer convert_buffer;  // where texts are built before they are copied
    TextCache* text_caches;     // heap: lengths and last positions of recently measured texts
    int32_t text_cache_turn;    // the text cache entry that the next new text replaces
    ListMeasure* list_measures; // heap: lengths of text forms found by the list measure under way
    uint32_t list_measure_capacity; // records allocated in list_measures, a power of two
    uint32_t list_measure_count;    // records written by the measure under way
    uint32_t list_measure_turn;     // number of the measure under way; older records are free
    uint64_t random_state;          // state of the random generator
};

// The whole state: the run part plus the stop flag, which only a run's start clears.
struct InterpStateRecord : InterpRunState {
    std::atomic<int32_t> stop_requested; // set by request_stop, from any thread
};

extern InterpStateRecord InterpState;

// True when the stop flag is set (read afresh each time).
inline bool stop_is_requested() {
    return InterpState.stop_requested.load(std::memory_order_relaxed) != 0;
}

// The current position of messages (file and line), saved by whoever runs code on behalf of
// another place and put back when that code is done.
struct SavedPosition {
    const char* file; // InterpState.cur_file
    int32_t line;     // InterpState.cur_line
};

inline SavedPosition save_position() {
    return SavedPosition{InterpState.cur_file, InterpState.cur_line};
}

inline void restore_position(SavedPosition saved) {
    InterpState.cur_file = saved.file;
    InterpState.cur_line = saved.line;
}
