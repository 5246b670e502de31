// The checker's console program (nuv-check): checks the one program named on the command line
// without running it and prints each hint as "FILE:LINE: hint: TEXT (SUGGESTION)", the prefix
// word and the texts in the edition's language; or, when nuv could not read the program, the
// error line exactly as nuv prints it. The exit status is 0 when there is nothing to say, 1
// otherwise. The console is prepared as for a run (host/console.h), so that Korean text shows on
// Windows too.
#include <cstdio>

#include "base/hints.h"
#include "base/messages.h"
#include "check/checker.h"
#include "host/console.h"

// Set once standard output could not be written; nothing more is written then, and the exit
// status is 1.
static bool output_lost = false;

static void write_line(const char* const* texts, int32_t count) {
    if (!output_lost && !console_write_line(texts, count)) {
        output_lost = true;
    }
}

// One hint or the error, as one line.
static void print_report(const CheckReport* report, void*) {
    if (report->is_error) {
        const char* texts[] = {catalogue_error_prefix, report->text};
        write_line(texts, 2);
        return;
    }
    char location[256];
    std::snprintf(location, sizeof location, "%.200s:%d: ", report->file, report->line);
    const char* texts[] = {location, catalogue_hint_prefix, report->text,
                           " (",     report->suggestion,    ")"};
    write_line(texts, report->suggestion != nullptr ? 6 : 3);
}

int main(int argc, char** argv) {
    uint32_t remembered_code_page = console_begin();
    if (argc != 2) {
        const char* usage = catalogue_check_usage;
        write_line(&usage, 1);
        console_end(remembered_code_page);
        return 1;
    }
    int32_t hints = check_program(console_program_path(argc, argv), print_report, nullptr);
    console_end(remembered_code_page);
    return hints == 0 && !output_lost ? 0 : 1;
}
