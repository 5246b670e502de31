// The console host: checks the command line, switches the console to UTF-8 output for the run,
// runs the one program with its output going to standard output, and turns the run's result
// into the exit status. What differs between systems sits behind host/console.h.
#include "base/messages.h"
#include "host/console.h"
#include "nuv.h"

// Set once standard output could not be written (its reader has gone, the disk is full): from
// then on nothing more is written, the run has been asked to stop, and the exit status is 1.
// Only the run thread sets it; the main thread reads it after that thread has ended.
static bool output_lost = false;

// Called when standard output failed: a program printing in an endless loop would otherwise go
// on for ever with nobody to read it.
static void lose_output() {
    output_lost = true;
    request_stop();
}

// Writes one line made of the texts, unless output was lost before.
static void write_line(const char* const* texts, int32_t count) {
    if (!output_lost && !console_write_line(texts, count)) {
        lose_output();
    }
}

// The host's output callback: each call is written and flushed at once.
static void console_output(const char* text, int32_t kind, void*) {
    if (kind == OUTPUT_ERROR) {
        const char* texts[] = {catalogue_error_prefix, text};
        write_line(texts, 2);
    } else if (kind == OUTPUT_CLEAR) {
        if (!output_lost && !console_clear_screen()) {
            lose_output();
        }
    } else {
        write_line(&text, 1);
    }
}

// The code page is switched before the command line is looked at, so the usage text too is
// written as UTF-8, and it is set back on both paths.
int main(int argc, char** argv) {
    uint32_t remembered_code_page = console_begin();
    if (argc != 2) {
        const char* usage = catalogue_usage;
        write_line(&usage, 1);
        console_end(remembered_code_page);
        return 1;
    }
    int32_t result = console_run_program(console_program_path(argc, argv), console_output);
    console_end(remembered_code_page);
    return output_lost ? 1 : result;
}
