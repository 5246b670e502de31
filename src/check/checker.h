// The checker: reads a nuv program with the interpreter's own reader, tokenizer, parsers and
// loader, so that it never disagrees with a run about what is written, and reports the mistakes
// that the language accepts without an error (hints), each with its file, its line, a text in
// the edition's language and, where one fits, a suggestion. It never runs the program.
#pragma once

#include <cstdint>

// One thing the checker reports: a hint, or the error that stops a run from reading the program.
struct CheckReport {
    int32_t is_error;       // 1 for the error, 0 for a hint
    const char* file;       // the file's name as messages give it; for an error, may be "?"
    int32_t line;           // 1-based line; 0 for an error about a file as a whole
    int32_t id;             // the hint's HintId; -1 for the error
    const char* text;       // a hint's text; for the error, the whole text that a run reports
                            // ("FILE:LINE: MESSAGE", without the edition's error prefix)
    const char* suggestion; // what to write or try instead, or null
};

// Receives each report, on the thread that called check_program. The texts are UTF-8 and valid
// only during the call.
typedef void (*CheckFn)(const CheckReport* report, void* user);

// Checks the app file at path and every module its load lines reach, as a run would read them,
// and reports through report, passing user back unchanged: every hint, ordered by file (the app
// first, then the modules in the order a run reads them) and line; or, when a run could not read
// the program (a file that cannot be opened, a bad name or header, a syntax error, a load line
// that names no module), that error alone, as a run reports it. Returns the number of hints, or
// -1 after an error. A null path is a file that cannot be opened.
//
// The checker works on the interpreter's state and clears it before and after: it must not be
// called while a run is under way in the same process, nor from two threads at once. The checker's
// programs (nuv-check, the browser's checker module) run no program at all.
int32_t check_program(const char* path, CheckFn report, void* user);

// A name for the kind of a hint (a HintId before HINT_FIRST_SUGGESTION), the same in every edition,
// for programs that treat hints by kind (an editor's diagnostics, say): "never-set", "never-read",
// ... Never null; "unknown" for anything else.
const char* check_hint_kind(int32_t id);
