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
 * NUL-terminated UTF-8 and valid only during the call. */
typedef void (*OutputFn)(const char* text, int32_t kind, void* user);

/* Runs the app file at path (passed unchanged to file opening) from a clean state to a clean
 * state and reports through output, passing user back unchanged. Returns 0 when the program ran
 * to its end or ran exit, 1 after an error. Always returns; not reentrant: one run at a time per
 * process. A stop requested before the call has no effect on it. */
int32_t run_program(const char* path, OutputFn output, void* user);

/* Asks the run in progress to stop: its next loop iteration, wait slice or init call ends it with
 * the error "stopped". Safe to call from any thread at any time. */
void request_stop(void);

#ifdef __cplusplus
}
#endif

#endif
