// What the console host needs from the system it runs on: the console's output code page around
// a run, writing to standard output, clearing the screen, and a thread with a large stack for
// the run. One source file per system defines them (console_posix.cpp, console_windows.cpp); the
// host itself (main.cpp) is the same everywhere.
#pragma once

#include <cstdint>

#include "nuv.h"

// Prepares the console for the host's output and switches its output code page to UTF-8.
// Returns the code page that was in force, for console_end; 0 where there is none.
uint32_t console_begin();

// Sets the console's output code page back to the one console_begin found.
void console_end(uint32_t remembered_code_page);

// Writes the count texts, in order, to standard output, ends them with one line end and
// flushes. Returns false when standard output cannot take them (its reader has gone, the disk
// is full).
bool console_write_line(const char* const* texts, int32_t count);

// Clears the screen between two flushes of standard output, writing no text of its own.
// Returns false when standard output can no longer be written.
bool console_clear_screen();

// The text of the command line's one argument, the path of the program, as the file functions of
// this system take it; argc and argv are main's.
const char* console_program_path(int argc, char** argv);

// The text of command-line argument index (1 to argc - 1), as the file functions of this system
// take it (UTF-8 on Windows, the bytes as given elsewhere); argc and argv are main's. The text
// lives as long as the process.
const char* console_argument(int argc, char** argv, int index);

// What a run thread is given and gives back.
struct RunRequest {
    const char* path; // the app file as given on the command line
    OutputFn output;  // the host's output callback
    int32_t result;   // run_program's result
};

// Runs the program at path with output as its callback on a thread with a large stack, and
// returns run_program's result. Falls back to the calling thread when no thread can be made.
int32_t console_run_program(const char* path, OutputFn output);
