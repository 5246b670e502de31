/* nuv embedding interface: run one nuv program and receive everything it says through a callback.
 * Usable from C and C++. Link against nuv_engine_en or nuv_engine_ko (one edition per program). */
#ifndef NUV_H
#define NUV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of output call. */
enum {
    OUTPUT_LINE = 0,  /* one line printed by the program, without a line end */
    OUTPUT_ERROR = 1, /* the complete error text ("file:line: message"), at most once per run,
                         just before run_program returns 1 */
    OUTPUT_CLEAR = 2  /* a clear-screen request; the text is empty */
};

/* Receives every output of a run, on the thread that called run_program. The text is
 * NUL-terminated UTF-8 and valid only during the call. A C++ callback may throw to end the run
 * (see run_program); it must not leave by longjmp. */
typedef void (*OutputFn)(const char* text, int32_t kind, void* user);

/* Runs the app file at path (passed unchanged to file opening; on Windows it is UTF-8, and the
 * file is opened by its UTF-16 name) from a clean state to a clean state and reports through
 * output, passing user back unchanged. Returns 0 when the program ran
 * to its end or ran exit, 1 after an error. A stop requested before the call has no effect on it.
 *
 * Misuse is refused, never undefined:
 * - One run at a time per process. A call made while another run is under way, from another
 *   thread or from inside the output callback of that run, does not start: it reports the error
 *   "NAME: another program is already running (one run at a time)" (NAME being the file name in
 *   path, or "?" for a null path; the Korean edition says it in Korean) through its own output,
 *   returns 1 at once, and leaves the run under way untouched.
 * - A null path is a file that cannot be opened: "?: cannot open the file", result 1.
 * - A null output discards everything the run reports.
 * - If output throws a C++ exception, the run ends where it was: nothing more is reported, the
 *   modules get no final phase, everything the run holds is released and the interpreter is left
 *   clear for the next run, and the exception is passed on unchanged to the caller of
 *   run_program. Leaving the callback by longjmp is not allowed: the run's memory would stay
 *   taken and no later run could start. */
int32_t run_program(const char* path, OutputFn output, void* user);

/* Asks the run in progress to stop: its next loop iteration, wait slice, init call or list item
 * written as text ends it with the error "stopped". Safe to call from any thread at any time,
 * from the output callback too; without a run under way it does nothing. */
void request_stop(void);

#ifdef __cplusplus
}
#endif

#endif
